// The data folder: where it is by default, that it is created private, and the
// atomic file replacement the services use for their small files.
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Log.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScopedEnv.h"

namespace {

using testsupport::ScopedEnv;

// Checks the choice and creation of the data folder, then the atomic replacement of small files.
// The folder tests steer plat::defaultDataFolderPath through HOME and XDG_DATA_HOME, or hand
// DataFolder::open a path inside a temporary folder, and look at the result on disk. The file
// tests write through writeFileAtomically and read back with plain streams, also with something
// planted under the temporary's name. Environment and current folder belong to the whole process,
// so tests that change them put them back.
unsigned modeOf(const std::filesystem::path& p) {
  struct stat st {};
  // A failed stat gives a value no masked mode can equal, so a missing path fails the comparison
  // instead of passing by chance.
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

TEST(DataFolderTest, DefaultFollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/planet-idle"},
      {nullptr, "/home/tester/.local/share/planet-idle"},
      {"", "/home/tester/.local/share/planet-idle"},
      {"relative/dir", "/home/tester/.local/share/planet-idle"},
  };
  // Fixes HOME, so the expected fallback is the same on every machine.
  ScopedEnv home("HOME", "/home/tester");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // A null value stands for an unset variable. Unset, empty and relative all fall back to HOME;
    // an empty value is not taken as a path.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(plat::defaultDataFolderPath(), std::filesystem::path(c.expected));
  }
}

TEST(DataFolderTest, WithoutHomeTheUserDatabaseNamesTheHomeFolder) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  auto path = plat::defaultDataFolderPath();
  // Every account has a home folder entry; whichever it is, the folder sits in it.
  ASSERT_FALSE(path.empty());
  // The account running the test decides the home folder, so just the shape of the path and its
  // last two parts are checked.
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "planet-idle");
  EXPECT_EQ(path.parent_path().filename(), "share");
}

TEST(DataFolderTest, OverrideIsCreatedWithEveryMissingLevelPrivate) {
  plat::testing::TempFolder dir;
  // Gives the existing folder a mode other than 0700, so a change of its permissions by open()
  // would show below.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  auto folder = plat::DataFolder::open(dir / "a/b/c");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->path(), dir / "a/b/c");
  EXPECT_EQ(folder->file("prefs.dat"), dir / "a/b/c/prefs.dat");
  // Checks the levels in between too: a private last folder alone would leave a and a/b open to
  // others.
  for (const char* level : {"a", "a/b", "a/b/c"}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(modeOf(dir / level), 0700u);
  }
  // An existing folder is used as it is.
  EXPECT_EQ(modeOf(dir.path()), 0755u);
  EXPECT_TRUE(plat::DataFolder::open(dir.path()).has_value());
  EXPECT_EQ(modeOf(dir.path()), 0755u);
}

TEST(DataFolderTest, DefaultFolderIsCreatedUnderXdgDataHome) {
  plat::testing::TempFolder dir;
  // The share folder does not exist yet, so open() has to create it as well as the folder inside
  // it.
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "share").c_str());
  auto folder = plat::DataFolder::open();
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->path(), dir / "share/planet-idle");
  EXPECT_TRUE(std::filesystem::is_directory(folder->path()));
}

TEST(DataFolderTest, RelativeOverrideIsPinnedToAnAbsolutePath) {
  plat::testing::TempFolder dir;
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto folder = plat::DataFolder::open(std::filesystem::path("rel/data"));
  // Put back before any assertion can leave the test early. It also means that a path kept
  // relative would now point somewhere else and fail the checks.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->path().is_absolute());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "rel/data"));
  // Compares the folders themselves, not their spelling, since the current folder may be reported
  // with links resolved.
  EXPECT_TRUE(std::filesystem::equivalent(folder->path(), dir / "rel/data"));
}

TEST(DataFolderTest, PathBlockedByAFileIsRefusedWithALogLine) {
  plat::testing::TempFolder dir;
  { std::ofstream(dir / "occupied") << "x"; }
  eng::LogCapture log;
  EXPECT_FALSE(plat::DataFolder::open(dir / "occupied").has_value());
  // Here the file blocks a parent level, while above it was the target itself; both refusals leave
  // one log line.
  EXPECT_FALSE(plat::DataFolder::open(dir / "occupied/below").has_value());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("occupied"), std::string::npos);
}

TEST(WriteFileAtomicallyTest, ReplacesTheWholeFileAndLeavesNoTemporary) {
  plat::testing::TempFolder dir;
  auto file = dir / "board.json";
  ASSERT_TRUE(plat::writeFileAtomically(file, "a much longer first content"));
  // Five bytes over an earlier 27: writing in place without truncating would leave a tail of 22.
  // The explicit length keeps the NUL inside the content.
  ASSERT_TRUE(plat::writeFileAtomically(file, std::string_view("sh\0rt", 5)));
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), std::string("sh\0rt", 5));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir / "board.json.tmp"));
  // The folder of the target must exist already; it is not created, and the call answers false.
  EXPECT_FALSE(plat::writeFileAtomically(dir / "missing/board.json", "x"));
}

// The temporary beside a file written atomically lives in a folder others may write
// (a synced one): whatever is planted under its name is removed, never followed.
TEST(WriteFileAtomically, PlantedTemporaryIsNeverWrittenThrough) {
  plat::testing::TempFolder dir;
  const std::filesystem::path outside = dir / "outside.txt";
  const std::filesystem::path file = dir / "board.json";
  const std::filesystem::path temp = dir / "board.json.tmp";
  struct Case {
    const char* name;
    void (*plant)(const std::filesystem::path& outside, const std::filesystem::path& temp);
  };
  // In the dangling case the link points at outside.txt.new, a name that does not exist, so
  // following it would create that file.
  const Case cases[] = {
      {"symbolic link", [](auto& o, auto& t) { std::filesystem::create_symlink(o, t); }},
      {"dangling symbolic link", [](auto& o, auto& t) { std::filesystem::create_symlink(o.string() + ".new", t); }},
      {"hard link", [](auto& o, auto& t) { std::filesystem::create_hard_link(o, t); }},
      {"FIFO", [](auto&, auto& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the link or FIFO itself, never what a link points at.
    std::filesystem::remove(temp);
    std::filesystem::remove(outside.string() + ".new");
    { std::ofstream(outside) << "not the game's"; }
    c.plant(outside, temp);
    // Must succeed despite the plant. Opening the FIFO for writing with no reader would block, so
    // a hang here means that the plant was opened.
    ASSERT_TRUE(plat::writeFileAtomically(file, "{\"boards\": []}"));
    std::ifstream in(outside);
    std::stringstream s;
    s << in.rdbuf();
    // For the hard link this is the check that counts: it shares its bytes with outside.txt, so
    // truncating or writing it would change both.
    EXPECT_EQ(s.str(), "not the game's");
    EXPECT_FALSE(std::filesystem::exists(outside.string() + ".new"));
    std::ifstream back(file);
    std::stringstream b;
    b << back.rdbuf();
    EXPECT_EQ(b.str(), "{\"boards\": []}");
    EXPECT_FALSE(std::filesystem::exists(temp));
  }
}

}  // namespace
