// The log sink: each line reaches standard error and log.txt, plain, and a long
// log is set aside at start-up.
#include "platform/LogSink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "tests/platform/TempFolder.h"

namespace {

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogSinkTest : public ::testing::Test {
 protected:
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
  std::string old(plat::kLogRotateBytes + 10, 'x');
  { std::ofstream(dir / "log.txt") << old; }
  ASSERT_TRUE(plat::installLogSink(dir.path()));
  eng::log("fresh");
  EXPECT_EQ(readText(dir / "log.txt"), "fresh\n");
  EXPECT_EQ(readText(dir / "log.old.txt"), old);
}

TEST_F(LogSinkTest, UnwritableFolderStillLogsToStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(plat::installLogSink(dir / "missing"));
  eng::log("still here");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("log: cannot open"), std::string::npos);
  EXPECT_NE(err.find("still here\n"), std::string::npos);
}

}  // namespace
