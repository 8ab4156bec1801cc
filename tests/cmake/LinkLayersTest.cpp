// The link-layer check on listings made for each case, and on the game's own
// libraries as this build made them, listed by the toolchain's nm.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cmake/LinkLayers.h"

namespace {

// What `command` prints, and whether it ran to a clean exit.
bool runAndRead(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buf[1 << 16];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  return pclose(pipe) == 0;
}

std::vector<std::string> shown(const std::vector<layers::Library>& libraries) {
  std::vector<std::string> out;
  for (const auto& f : layers::checkLinks(libraries)) out.push_back(f.show());
  return out;
}

}  // namespace

TEST(LinkLayers, ReadsWhatAnArchiveDefinesAndNeedsAcrossItsMembers) {
  const auto s = layers::parseNm(
      "libpi_x.a[A.cpp.o]:\n"
      ".LC1 r 0 \n"
      "_ZN3eng5World4tickEf T 70 434\n"
      "_ZN3eng5World4tickEf.cold t 0 1a\n"
      "_ZN3eng4Tick4nextEv W 0 10\n"
      "_ZGVZN3eng7handlesEvE1r u 0 8\n"
      "_ZN4core7Manager2ofERN3eng5WorldE U\n"
      "_ZN3eng3Log5writeEv U\n"
      "__gmon_start__ w\n"
      "\n"
      "libpi_x.a[B.cpp.o]:\n"
      "_ZN3eng3Log5writeEv T 0 20\n"
      "_ZN3eng4Tick4nextEv U\n"
      "_ZN3eng9kCapacityE R 0 4\n"
      "_ZN3eng12localHelperEv t 0 4\n");
  EXPECT_EQ(s.defined, (std::set<std::string>{"_ZN3eng5World4tickEf", "_ZN3eng4Tick4nextEv", "_ZGVZN3eng7handlesEvE1r",
                                              "_ZN3eng3Log5writeEv", "_ZN3eng9kCapacityE"}));
  EXPECT_EQ(s.undefined, (std::set<std::string>{"_ZN4core7Manager2ofERN3eng5WorldE"}));
}

TEST(LinkLayers, NamesASymbolOnlyALibraryNotLinkedDefines) {
  const auto lib = [](std::string name, std::set<std::string> defined, std::set<std::string> undefined,
                      std::vector<std::string> links) {
    return layers::Library{std::move(name), {std::move(defined), std::move(undefined)}, std::move(links)};
  };
  const std::vector<layers::Library> libraries{
      // the engine calls up into core; memcpy is the C library's
      lib("pi_engine", {"_ZN3eng4tickEv"}, {"_ZN4core3runEv", "memcpy"}, {}),
      lib("pi_core", {"_ZN4core3runEv", "_ZN4core4bothEv"}, {"_ZN3eng4tickEv"}, {"pi_engine"}),
      // a symbol two libraries define is fine when one of them is linked
      lib("pi_play", {"_ZN4core4bothEv"}, {"_ZN4core3runEv"}, {"pi_core", "pi_engine"}),
      // the window links only the engine, and needs what the host defines
      lib("pi_sdl", {}, {"_ZN4host4stepEv", "_ZN4core4bothEv", "SDL_Init"}, {"pi_engine"}),
      lib("pi_host", {"_ZN4host4stepEv"}, {"_ZN4core4bothEv"}, {"pi_play", "pi_core", "pi_engine"}),
  };
  EXPECT_EQ(shown(libraries),
            (std::vector<std::string>{
                "pi_engine needs core::run() (_ZN4core3runEv), which only pi_core defines (a library it does not link)",
                "pi_sdl needs core::both() (_ZN4core4bothEv), which only pi_core, pi_play define (a library it does not link)",
                "pi_sdl needs host::step() (_ZN4host4stepEv), which only pi_host defines (a library it does not link)",
            }));
}

TEST(LinkLayers, ReadsTheBuildsListOfLibraries) {
  const auto list = layers::parseLibraryList(
      "pi_engine /b/libpi_engine.a: \n"
      "pi_core /a folder/libpi_core.a: pi_platform pi_engine\n"
      "a line that names nothing\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "pi_engine");
  EXPECT_EQ(list[0].file, "/b/libpi_engine.a");
  EXPECT_TRUE(list[0].links.empty());
  EXPECT_EQ(list[1].file, "/a folder/libpi_core.a");
  EXPECT_EQ(list[1].links, (std::vector<std::string>{"pi_platform", "pi_engine"}));
}

TEST(LinkLayers, EachOfTheGamesLibrariesNeedsOnlyWhatItOrTheLibrariesItLinksDefine) {
  std::ifstream in(PI_LAYER_LIBRARIES);
  ASSERT_TRUE(in) << PI_LAYER_LIBRARIES;
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<layers::Library> libraries;
  std::vector<std::string> names;
  for (const auto& file : layers::parseLibraryList(text.str())) {
    std::string listing;
    ASSERT_TRUE(runAndRead(std::string(PI_NM) + " -P '" + file.file + "'", listing)) << file.file;
    libraries.push_back({file.name, layers::parseNm(listing), file.links});
    // a listing that says nothing would let every call through
    EXPECT_FALSE(libraries.back().symbols.defined.empty()) << file.name;
    names.push_back(file.name);
  }
  for (const char* layer : {"pi_engine", "pi_platform", "pi_core", "pi_play", "pi_scenes", "pi_host", "pi_headless"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), layer), names.end()) << layer;
  }
  for (const auto& f : layers::checkLinks(libraries)) ADD_FAILURE() << f.show();
}
