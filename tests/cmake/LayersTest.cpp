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

// The tests here run the include check on small trees and compare its findings as one whole list,
// so the order and the exact wording both count. A fixture writes the files into a temporary
// folder, and the check then judges them by the real table, so the folder names used must be ones
// that table knows or lacks on purpose. Parser errors are tried on plain text, and the last test
// runs the check on the source root itself. A table that cannot be read records a failure here and
// comes back empty, so the calling test runs on.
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
  void clear() {
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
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
      {"engine: engine\nengine uses:\n", "line 2: \"engine uses\" names nothing"},
      {"engine: engine\nsdl uses only: engine\n", "line 2: \"sdl\" is the folder of no layer"},
      {"engine: engine\nengine uses only: host/FrontEnd.h\n", "line 2: \"host/FrontEnd.h\" lies in no layer's folder"},
      {"engine: engine\nengine uses: engine\nengine uses only: engine\n", "line 3: what \"engine\" uses is named twice"},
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

TEST(LayerTable, OrdersTheFrontEndsWithTheWindowOnTheEngineThePlatformsFilesAndTheFrontEndContract) {
  const layers::Table t = realTable();
  const auto* sdl = t.usesOf("sdl");
  ASSERT_NE(sdl, nullptr);
  EXPECT_TRUE(sdl->only);
  EXPECT_EQ(sdl->names, (std::vector<std::string>{"engine", "platform", "host/FrontEnd.h"}));
  EXPECT_TRUE(t.isOrdered(*t.layerOf("app")));
  EXPECT_FALSE(t.isOrdered(*t.layerOf("field")));
  EXPECT_TRUE(t.mayUse("app", "sim/Simulate.h"));
  EXPECT_FALSE(t.mayUse("sim", "app/Main.h"));
  EXPECT_FALSE(t.mayUse("headless", "sdl/Window.h"));
}

TEST_F(LayersFixture, AngleBracketIncludesOfTheTreesFoldersAreReadToo) {
  write("core/Manager.h", "#pragma once\n");
  write("engine/World.h", "#pragma once\n");
  write("engine/World.cpp",
        "#include <vector>\n"
        "#include <gtest/gtest.h>\n"
        "#include <SDL2/SDL.h>\n"
        "#include <engine/World.h>\n"
        "#include <core/Manager.h>\n"
        "# include <scenes/Gone.h>\n");
  // between brackets nothing is looked up beside the including file
  write("field/scenes/Local.h", "#pragma once\n");
  write("field/Planet.cpp", "#include \"scenes/Local.h\"\n#include <scenes/Local.h>\n");
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "engine/World.cpp:5: #include <core/Manager.h> points up from engine to core",
                         "engine/World.cpp:6: #include <scenes/Gone.h> points up from engine to scenes",
                         "field/Planet.cpp:2: #include <scenes/Local.h> points up from play to scenes",
                     }));
}

TEST_F(LayersFixture, FrontEndsIncludeOnlyWhatTheirUsesLineNames) {
  struct Case {
    const char* file;
    const char* include;
    // empty when the include passes
    const char* shown;
  };
  const Case cases[] = {
      {"sdl/Window.h", "host/FrontEnd.h", ""},
      {"sdl/Window.h", "engine/World.h", ""},
      {"sdl/Window.cpp", "sdl/Painter.h", ""},
      {"sdl/Window.cpp", "host/GameHost.h", "is not among what sdl uses (engine platform host/FrontEnd.h)"},
      {"sdl/Window.cpp", "core/Manager.h", "is not among what sdl uses (engine platform host/FrontEnd.h)"},
      {"sdl/Window.cpp", "headless/Runner.h", "is not among what sdl uses (engine platform host/FrontEnd.h)"},
      {"sim/Bot.cpp", "headless/Runner.h", ""},
      {"sim/Bot.cpp", "core/Manager.h", ""},
      {"sim/Bot.cpp", "app/Main.h", "is not among what sim uses (headless)"},
      {"headless/Runner.cpp", "host/GameHost.h", ""},
      {"headless/Runner.cpp", "sdl/Window.h", "is not among what headless uses (nothing else of front ends)"},
      {"savetool/Tool.cpp", "headless/Runner.h", "is not among what savetool uses (nothing else of front ends)"},
      {"app/main.cpp", "sim/Bot.h", ""},
      {"app/main.cpp", "web/Page.h", "is not among what app uses (sdl headless sim savetool)"},
  };
  for (const auto& c : cases) {
    clear();
    write(c.file, std::string("#include \"") + c.include + "\"\n");
    const auto got = shown();
    if (std::string(c.shown).empty()) {
      EXPECT_EQ(got, std::vector<std::string>{}) << c.file << " -> " << c.include;
    } else {
      ASSERT_EQ(got.size(), 1u) << c.file << " -> " << c.include;
      EXPECT_EQ(got[0], std::string(c.file) + ":1: #include \"" + c.include + "\" " + c.shown);
    }
  }
}

// Several included files, such as field/Planet.h and data/Tables.h, are not written, yet they
// pass: the folder in the path decides the layer. "Handle.h" is found beside its includer, and
// "../boss/Boss.h" is followed from field to boss.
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

// The skipped files hold includes too, so the single expected finding shows that they were not
// read.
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
  // One failure is added per finding, so a single run lists all the wrong includes.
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
