// The include-layer check on a small tree made for each case, and on the game's own
// source tree against the layer table in cmake/layers.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cmake/IncludeLayers.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

layers::Table realTable() {
  auto parsed = layers::readTable(fs::path(PI_SOURCE_DIR) / "cmake" / "layers.txt");
  EXPECT_TRUE(parsed.table.has_value()) << parsed.error;
  return parsed.table.value_or(layers::Table{});
}

class LayersFixture : public ::testing::Test {
 protected:
  void write(const std::string& file, const std::string& text) {
    const fs::path p = dir / file;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& f : layers::check(dir.path(), realTable())) out.push_back(f.show());
    return out;
  }
  plat::testing::TempFolder dir;
};

}  // namespace

TEST(LayerTable, HoldsEveryLayerLowestFirstAndTheUncheckedFolders) {
  const layers::Table t = realTable();
  std::vector<std::string> names;
  for (const auto& l : t.layers) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"engine", "platform", "core", "server", "play", "scenes", "host",
                                             "front ends"}));
  EXPECT_EQ(t.layerOf("data"), t.layerOf("core"));
  EXPECT_EQ(t.layerOf("generated"), t.layerOf("core"));
  EXPECT_EQ(t.layerOf("ads"), t.layerOf("startup"));
  EXPECT_EQ(t.layerOf("headless"), t.layerOf("app"));
  EXPECT_FALSE(t.layerOf("tests").has_value());
  EXPECT_TRUE(t.isUnchecked("tests"));
  EXPECT_TRUE(t.isUnchecked("tools"));
}

TEST(LayerTable, RefusesLinesThatAreNoLayer) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"engine: engine\ncore core\n", "line 2: no colon"},
      {"# a note\n: engine\n", "line 2: no layer name"},
      {"engine:\n", "line 1: layer \"engine\" names no folder"},
      {"engine: engine\ncore: core engine\n", "line 2: folder \"engine\" is named twice"},
      {"unchecked: tests\n", "no layer"},
  };
  for (const auto& c : cases) {
    const auto parsed = layers::parseTable(c.text);
    EXPECT_FALSE(parsed.table.has_value()) << c.text;
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " gave: " << parsed.error;
  }
}

TEST_F(LayersFixture, AnUpwardIncludeIsNamedWithFileLineAndBothLayers) {
  write("engine/World.h", "#pragma once\n");
  write("scenes/Scenes.h", "#pragma once\n");
  write("field/Planet.cpp",
        "// a planet\n"
        "#include <vector>\n"
        "#include \"engine/World.h\"\n"
        "  #  include \"scenes/Scenes.h\"\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{"field/Planet.cpp:4: #include \"scenes/Scenes.h\" points up from play to scenes"}));
}

TEST_F(LayersFixture, SameLayerDownwardAndBesideIncludesPass) {
  write("engine/Handle.h", "#pragma once\n");
  write("engine/World.h", "#pragma once\n#include \"Handle.h\"\n");
  write("core/Manager.h", "#pragma once\n#include \"engine/World.h\"\n");
  write("stage/Stage.h", "#pragma once\n");
  write("field/Planet.cpp", "#include \"stage/Stage.h\"\n#include \"core/Manager.h\"\n#include \"../boss/Boss.h\"\n");
  write("boss/Boss.h", "#pragma once\n#include \"data/Tables.h\"\n");
  write("app/main.cpp", "#include \"field/Planet.h\"\n#include \"headless/Host.h\"\n");
  EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_F(LayersFixture, UnknownFoldersAndIncludesAreReported) {
  write("misc/Thing.cpp", "#include \"app/App.h\"\n");
  write("main.cpp", "int main() {}\n");
  write("core/Manager.cpp", "#include \"nowhere/Gone.h\"\n#include \"Missing.h\"\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "core/Manager.cpp:1: #include \"nowhere/Gone.h\" names a folder that is in no layer (from core)",
                         "core/Manager.cpp:2: #include \"Missing.h\" names a folder that is in no layer (from core)",
                         "main.cpp:0: the folder of this file is in no layer (add it to the layer table)",
                         "misc/Thing.cpp:0: the folder of this file is in no layer (add it to the layer table)",
                     }));
}

TEST_F(LayersFixture, TestsBuildTreesHiddenFoldersAndOtherFilesAreNotRead) {
  write("tests/engine/WorldTest.cpp", "#include \"app/App.h\"\n");
  write("bench/FieldBench.cpp", "#include \"sdl/Window.h\"\n");
  write("build/CMakeCache.txt", "\n");
  write("build/generated/Tables.cpp", "#include \"app/App.h\"\n");
  write(".git/hooks/x.cpp", "#include \"app/App.h\"\n");
  write("engine/notes.txt", "#include \"app/App.h\"\n");
  // a folder of a layer that holds a folder named like an unchecked one is read
  write("engine/tests/Probe.h", "#include \"scenes/Scenes.h\"\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{"engine/tests/Probe.h:1: #include \"scenes/Scenes.h\" points up from engine to scenes"}));
}

TEST(Layers, TheGamesIncludesPointOnlyToTheirOwnOrLowerLayers) {
  for (const auto& f : layers::check(PI_SOURCE_DIR, realTable())) ADD_FAILURE() << f.show();
}

// The games server stands beside the game on core: no layer above it may include
// it, as if it were the topmost one.
TEST(Layers, NothingAboveTheServerIncludesIt) {
  layers::Table t = realTable();
  const auto at = std::find_if(t.layers.begin(), t.layers.end(), [](const auto& l) { return l.name == "server"; });
  ASSERT_NE(at, t.layers.end());
  const layers::Layer server = *at;
  t.layers.erase(at);
  t.layers.push_back(server);
  for (const auto& f : layers::check(PI_SOURCE_DIR, t)) ADD_FAILURE() << f.show();
}

TEST_F(LayersFixture, AGameLayerIncludingTheServerIsFound) {
  write("server/Api.h", "#pragma once\n");
  write("scenes/Board.cpp", "#include \"server/Api.h\"\n");
  layers::Table t = realTable();
  const auto at = std::find_if(t.layers.begin(), t.layers.end(), [](const auto& l) { return l.name == "server"; });
  ASSERT_NE(at, t.layers.end());
  const layers::Layer server = *at;
  t.layers.erase(at);
  t.layers.push_back(server);
  std::vector<std::string> found;
  for (const auto& f : layers::check(dir.path(), t)) found.push_back(f.show());
  EXPECT_EQ(found, (std::vector<std::string>{"scenes/Board.cpp:1: #include \"server/Api.h\" points up from scenes to server"}));
}
