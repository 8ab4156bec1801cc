// The log sink: each line reaches standard error and log.txt, plain, and a long
// log is set aside at start-up.
#include "platform/LogSink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// Installs the log sink on a temporary folder, sends lines through eng::log and compares the
// captured standard error with the bytes of log.txt. The sink is state of the whole process, put
// in and taken out by free functions, so the fixture takes it out after each test. Files are read
// back while the sink is still installed, which means a line has to be readable on disk as soon as
// eng::log returns.
std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogSinkTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the sink lets go of log.txt before dir
  // goes away, and the next test starts without one.
  void TearDown() override { plat::removeLogSink(); }
  plat::testing::TempFolder dir;
};

TEST_F(LogSinkTest, LinesGoToStandardErrorAndAreAppendedToTheFile) {
  { std::ofstream(dir / "log.txt") << "from an earlier run\n"; }
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(plat::installLogSink(dir.path()));
  eng::log("null");
  eng::log("RequestRewardedAd");
  eng::log("한글 줄");
  eng::log("");
  std::string err = ::testing::internal::GetCapturedStderr();
  // The empty fourth line still gets its own newline, hence the two at the end.
  const std::string lines = "null\nRequestRewardedAd\n한글 줄\n\n";
  EXPECT_EQ(err, lines);
  EXPECT_EQ(readText(dir / "log.txt"), "from an earlier run\n" + lines);
}

TEST_F(LogSinkTest, RemovingTheSinkStopsWritingTheFile) {
  ASSERT_TRUE(plat::installLogSink(dir.path()));
  eng::log("kept");
  plat::removeLogSink();
  ::testing::internal::CaptureStderr();
  eng::log("stderr only");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "stderr only\n");
  EXPECT_EQ(readText(dir / "log.txt"), "kept\n");
}

TEST_F(LogSinkTest, LongLogIsSetAsideAtStartUp) {
  // Ten bytes past the limit, so the old log counts as long when the sink is installed.
  std::string old(plat::kLogRotateBytes + 10, 'x');
  { std::ofstream(dir / "log.txt") << old; }
  ASSERT_TRUE(plat::installLogSink(dir.path()));
  eng::log("fresh");
  EXPECT_EQ(readText(dir / "log.txt"), "fresh\n");
  EXPECT_EQ(readText(dir / "log.old.txt"), old);
}

TEST_F(LogSinkTest, UnwritableFolderStillLogsToStandardError) {
  ::testing::internal::CaptureStderr();
  // Capture has to start before this call, because the complaint about the folder is printed
  // during the install itself.
  EXPECT_FALSE(plat::installLogSink(dir / "missing"));
  eng::log("still here");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("log: cannot open"), std::string::npos);
  EXPECT_NE(err.find("still here\n"), std::string::npos);
}

// A link planted as log.txt (either kind) or a FIFO there is set aside, never written
// through: the file outside keeps its bytes and the log goes to a plain file.
TEST_F(LogSinkTest, LinksAndFifosAsTheLogAreSetAsideNotWrittenThrough) {
  const std::filesystem::path outside = dir / "outside.txt";
  const std::filesystem::path log = dir / "log.txt";
  struct Case {
    const char* name;
    void (*plant)(const std::filesystem::path& outside, const std::filesystem::path& log);
  };
  const Case cases[] = {
      {"symbolic link", [](auto& o, auto& l) { std::filesystem::create_symlink(o, l); }},
      {"hard link", [](auto& o, auto& l) { std::filesystem::create_hard_link(o, l); }},
      {"FIFO", [](auto&, auto& l) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::removeLogSink();
    // Clears what the previous case set aside, or the count of one at the end would fail from the
    // second case on.
    for (auto& kept : plat::keptAside(log, "bad")) std::filesystem::remove(kept);
    std::filesystem::remove(log);
    { std::ofstream(outside) << "not the game's\n"; }
    c.plant(outside, log);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(plat::installLogSink(dir.path()));
    eng::log("a line");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("never written through"), std::string::npos) << err;
    EXPECT_EQ(readText(outside), "not the game's\n");
    EXPECT_FALSE(std::filesystem::is_symlink(log));
    // A count of one shows log.txt is a new file; the planted hard link would give two.
    EXPECT_EQ(std::filesystem::hard_link_count(log), 1u);
    // Searches instead of comparing the whole text, so other lines in the new log do no harm.
    EXPECT_NE(readText(log).find("a line\n"), std::string::npos);
    EXPECT_EQ(plat::keptAside(log, "bad").size(), 1u);
  }
}

}  // namespace
