// Record and replay through the real binary: a scripted run in the window (SDL's
// offscreen video driver, so no display is needed) is recorded, replayed headless in
// another data folder, and ends in the state the window ended in; the script made
// from it runs in the scenario runner to the same state; a recording cut short, one
// with a flipped byte, one of another build and one made with other tables are each
// refused, with the reason and a non-zero exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/RecordingFile.h"
#include "tests/support/GameProcess.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::GameRun;
using plat::testing::readBytes;
using plat::testing::writeBytes;

class ReplayTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("pi-replay-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  Outcome run(const std::string& args, const std::string& env = {}) { return testsupport::runGame(args, dir, env); }
  std::string path(const char* name) { return (dir / name).string(); }
};

// The field with hold fire, a touch on the canvas, a cloud save (the local saved
// games answer) and the state hash printed at the end.
constexpr const char* kScript =
    "wait 0.1\n"
    "set record.tutorial 4\n"
    "wait 1.3\n"
    "click introPages[0]\n"
    "click introPages[1]\n"
    "click introPages[2]\n"
    "wait-until scene == Game 3\n"
    "wait 0.1\n"
    "down fireButton\n"
    "wait 5\n"
    "up fireButton\n"
    "touch down 640 650\n"
    "touch up 640 650\n"
    "call CloudSave\n"
    "wait-until active(panelList[0]) == true 1\n"
    "wait 1\n"
    "print scene\n"
    "print hash\n";

TEST_F(ReplayTest, AWindowRunReplayedHeadlessAndAsAScriptEndsInTheSameState) {
#ifndef PI_HAVE_SDL
  GTEST_SKIP() << "built without the window";
#endif
  writeBytes(dir / "s.txt", kScript);
  const Outcome window = run("--script " + path("s.txt") + " --data-dir " + path("window") + " --seed 3 --record " +
                                 path("r.rec"),
                             "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(window.status, 0) << window.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(window.out, m, std::regex("\"(0x[0-9a-f]{16})\"")));
  const std::string hash = m[1];
  EXPECT_NE(window.out.find("Game"), std::string::npos) << window.out;

  const Outcome replayed = run("--replay " + path("r.rec") + " --data-dir " + path("elsewhere") + " --to-script " + path("s2.txt"));
  EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
  EXPECT_NE(replayed.out.find("state hash " + hash + " matches the recording"), std::string::npos) << replayed.out;
  // nothing of the window's data folder was needed: the cloud's answers came from the file
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "cloud"));

  const std::string script = readBytes(dir / "s2.txt");
  EXPECT_NE(script.find("expect hash == \"" + hash + "\""), std::string::npos) << script;
  const Outcome asScript = run("--headless --script " + path("s2.txt") + " --seed 3 --data-dir " + path("scripted"));
  EXPECT_EQ(asScript.status, 0) << asScript.err;
}

TEST_F(ReplayTest, RecordingsThatCannotBeReplayedHereAreRefusedWithTheirReason) {
  writeBytes(dir / "s.txt", "wait 0.5\nset record.gold 7\nwait 0.5\n");
  ASSERT_EQ(run("--headless --script " + path("s.txt") + " --data-dir " + path("d") + " --seed 3 --record " + path("r.rec"))
                .status,
            0);
  const std::string whole = readBytes(dir / "r.rec");
  ASSERT_GT(whole.size(), 40u);
  ASSERT_EQ(run("--replay " + path("r.rec") + " --data-dir " + path("d2")).status, 0);

  std::string why;
  auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()), &why);
  ASSERT_TRUE(rec) << why;
  host::rec::Recording otherBuild = *rec;
  otherBuild.header.build = "0.0.1+other";

  // a documents-folder table in the replaying folder that the recorded run did not have
  fs::create_directories(dir / "tables");
  writeBytes(dir / "tables" / "xml_boss.xml",
       std::regex_replace(readBytes(fs::path(PI_SOURCE_DIR) / "data" / "xml_boss.xml"), std::regex("<hp>101000</hp>"),
                          "<hp>101001</hp>"));

  struct Case {
    const char* name;
    std::string bytes;
    const char* dataDir;
    int status;
    const char* reason;
  };
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(flipped[whole.size() / 2] ^ 0x10);
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 7), "d3", 2, "cut short"},
      {"a flipped byte", flipped, "d3", 2, "fails its checksum: the file was altered"},
      {"another build", host::rec::encode(otherBuild), "d3", 4, "recorded by build 0.0.1+other; this is build "},
      {"other tables", whole, "tables", 4, "table xml_boss differs: recorded built-in"},
  };
  for (const Case& c : cases) {
    writeBytes(dir / "bad.rec", c.bytes);
    const Outcome r = run("--replay " + path("bad.rec") + " --data-dir " + path(c.dataDir));
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.out.find("matches"), std::string::npos) << c.name;
  }
}

TEST_F(ReplayTest, AnOutputThatIsALinkIsRefusedAndWhatItLinksToKeepsItsBytes) {
  writeBytes(dir / "s.txt", "wait 0.1\n");
  ASSERT_EQ(run("--headless --script " + path("s.txt") + " --data-dir " + path("d") + " --record " + path("r.rec")).status, 0);
  struct Case {
    const char* name;
    bool hard;
    std::string args;
    const char* says;
  };
  const std::string replay = "--replay " + path("r.rec") + " --data-dir " + path("d2") + " --to-script " + path("target.txt");
  const std::string record = "--headless --script " + path("s.txt") + " --data-dir " + path("d3") + " --record " + path("target.txt");
  const Case cases[] = {
      {"a recording over a hard link", true, record, "a file with other names (a hard link)"},
      {"a script over a hard link", true, replay, "a file with other names (a hard link)"},
      {"a recording over a symbolic link", false, record, "a symbolic link"},
      {"a script over a symbolic link", false, replay, "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "target.txt");
    writeBytes(dir / "precious", "the other name's bytes");
    if (c.hard)
      fs::create_hard_link(dir / "precious", dir / "target.txt");
    else
      fs::create_symlink(dir / "precious", dir / "target.txt");
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(std::string(path("target.txt")) + " cannot be written: " + c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("left as it was"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "precious"), "the other name's bytes");
  }
}

// Both streams in one file, as `2>&1` gives them: each dump is a whole line of JSON
// that came before what was logged after it (the recording's closing line), however
// long the line.
TEST_F(ReplayTest, DumpLinesReachTheOutputWholeBeforeLaterLogLines) {
  std::string longName;
  for (int i = 0; i < 3000; ++i) longName += "가";
  writeBytes(dir / "s.txt", "wait 0.1\nset record.userName \"" + longName + "\"\ndump\nwait 0.1\ndump\n");
  const std::string cmd = std::string(PI_GAME_BINARY) + " --headless --script " + path("s.txt") + " --data-dir " +
                          path("d") + " --seed 3 --record " + path("r.rec") + " >" + path("both.txt") + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::istringstream both(readBytes(dir / "both.txt"));
  std::vector<std::string> dumps;
  std::string line;
  bool closed = false;
  while (std::getline(both, line)) {
    if (line.rfind("recording " + path("r.rec") + ": ", 0) == 0) closed = true;
    if (line.find("\"frame\":") == std::string::npos) continue;
    EXPECT_FALSE(closed) << "a dump after the recording's last line";
    const auto j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not a whole line of JSON: " << line.substr(0, 200);
    if (!j.is_discarded()) {
      EXPECT_EQ(j["record"]["userName"], longName);
    }
    dumps.push_back(line);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(dumps.size(), 2u);
}

TEST_F(ReplayTest, TheOptionsAreCheckedBeforeAnythingStarts) {
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {"--to-script x.txt", "--to-script needs --replay FILE"},
      {"--replay r.rec --seed 3", "--replay takes the seed and the start from the recording"},
      {"--record", "--record needs a value"},
      {"--window", "--window goes with --replay FILE"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
  }
  const Outcome missing = run("--replay " + path("nothing.rec"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("is refused: No such file"), std::string::npos) << missing.err;
  const Outcome folder = run("--replay " + dir.string());
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("is refused: not a regular file"), std::string::npos) << folder.err;
}

}  // namespace
