// The simulator: its stops, its command line, and the bot's game at the simulator's
// frame rate against the same game at the scenario runner's 60 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Simulator.h"

namespace {

TEST(SimulatorTest, StopsAreReadOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    sim::Until::Kind kind;
    int64_t n;
  };
  const Case cases[] = {
      {"boss:1", true, sim::Until::Kind::Boss, 1},        {"boss:30", true, sim::Until::Kind::Boss, 30},
      {"stage:1001", true, sim::Until::Kind::Stage, 1001}, {"ending", true, sim::Until::Kind::Ending, 0},
      {"boss:0", false, {}, 0},                            {"boss:31", false, {}, 0},
      {"stage:1002", false, {}, 0},                        {"stage:", false, {}, 0},
      {"boss:1x", false, {}, 0},                           {"ending:1", false, {}, 0},
      {"", false, {}, 0},                                  {"level:3", false, {}, 0},
  };
  for (const Case& c : cases) {
    const auto u = sim::parseUntil(c.text);
    EXPECT_EQ(u.has_value(), c.ok) << c.text;
    if (u && c.ok) {
      EXPECT_EQ(u->kind, c.kind) << c.text;
      EXPECT_EQ(u->n, c.n) << c.text;
    }
  }
}

int runCommand(std::vector<std::string> args, std::string& out, std::string& err) {
  args.insert(args.begin(), {"planet-idle", "--simulate"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::ostringstream o, e;
  const int rc = sim::simulateMain(static_cast<int>(argv.size()), argv.data(), 2, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

TEST(SimulatorTest, TheCommandLineRefusesWhatItCannotRunWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--until", "boss:99"}, "--until takes"},
      {{"--until"}, "needs a value"},
      {{"--hours", "-1"}, "--hours takes"},
      {{"--hours", "abc"}, "--hours takes"},
      {{"--policy", "lazy"}, "no policy named lazy"},
      {{"--seed", "x"}, "--seed takes"},
      {{"--fps", "10"}, "--fps takes 20..240"},
      {{"--loud"}, "unknown argument --loud"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(runCommand(c.args, out, err), 2) << c.said;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
}

TEST(SimulatorTest, AShortRunPrintsItsMilestonesAndWritesItsTrajectory) {
  const auto csv = std::filesystem::temp_directory_path() / ("pi-sim-test-" + std::to_string(::getpid()) + ".csv");
  std::string out, err;
  ASSERT_EQ(runCommand({"--until", "boss:1", "--csv", csv.string()}, out, err), 0) << err;
  EXPECT_NE(out.find("boss 1"), std::string::npos) << out;
  EXPECT_NE(out.find("x real time"), std::string::npos) << out;
  std::ifstream in(csv);
  std::string header, first;
  std::getline(in, header);
  std::getline(in, first);
  EXPECT_EQ(header.rfind("seconds,scene,gold", 0), 0u) << header;
  EXPECT_FALSE(first.empty());
  std::filesystem::remove(csv);
  // the auto-fire policy alone does not beat the first boss in ten minutes of play
  ASSERT_EQ(runCommand({"--until", "boss:1", "--hours", "0.17", "--policy", "auto"}, out, err), 1) << err;
  EXPECT_NE(out.find("not reached"), std::string::npos) << out;
}

double at(const sim::Result& r, const std::string& name) {
  for (const auto& m : r.milestones)
    if (m.name == name) return m.seconds;
  return -1;
}

// The simulator plays at 20 frames a second, the scenario runner at 60. The bot is
// the same, and so are the rules, but the frames fall elsewhere, so the random
// stream is drawn at other moments and the two games differ as two seeds do. Across
// seeds 1..3 at 20 and 60 frames the first boss falls between 1:58 and 2:39 (a
// purchase or a boss entry one decision sooner or later), the later bosses of the
// first half hour up to 15 % apart; so each boss must fall within 25 % (and at least
// 60 s) of the other game's time, and both games must beat the same number of
// bosses, give or take one.
TEST(SimulatorTest, TheFirstHalfHourAgreesWithTheGameAtSixtyFrames) {
  sim::Options o;
  o.hours = 0.5;
  const sim::Result fast = sim::simulate(o);
  o.fps = 60;
  const sim::Result real = sim::simulate(o);
  ASSERT_TRUE(fast.error.empty()) << fast.error;
  ASSERT_TRUE(real.error.empty()) << real.error;
  int bossesFast = 0, bossesReal = 0;
  for (int k = 1; k <= 30; ++k) {
    const double a = at(fast, "boss " + std::to_string(k));
    const double b = at(real, "boss " + std::to_string(k));
    bossesFast += a >= 0;
    bossesReal += b >= 0;
    if (a < 0 || b < 0) continue;
    EXPECT_LE(std::fabs(a - b), std::max(60.0, 0.25 * std::max(a, b))) << "boss " << k << ": " << a << " s and " << b << " s";
  }
  EXPECT_GE(bossesFast, 5);
  EXPECT_LE(std::abs(bossesFast - bossesReal), 1);
}

}  // namespace

namespace {

// The pacing the built-in tables promise for the first hour, as the bot plays it:
// the first boss within minutes, and eight bosses within the hour (seed 1 beats the
// eighth at 34 min).
TEST(SimulatorTest, TheBuiltInTablesKeepTheFirstHoursPacing) {
  sim::Options o;
  o.until = {sim::Until::Kind::Boss, 8};
  o.hours = 1.0;
  const sim::Result r = sim::simulate(o);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.reached) << "eight bosses are not beaten within the first hour";
  const double first = at(r, "boss 1");
  EXPECT_GT(first, 60.0);
  EXPECT_LT(first, 600.0) << "the first boss falls within minutes";
  EXPECT_LT(at(r, "boss 8"), 3600.0);
}

}  // namespace

namespace {

sim::Result ranTo(double seconds, std::vector<sim::Milestone> milestones) {
  sim::Result r;
  r.gameSeconds = seconds;
  r.milestones = std::move(milestones);
  return r;
}

// Each window has two ends, and a milestone never reached counts only when the run
// went past the window's end.
TEST(SimulatorTest, AMilestoneOutsideItsWindowOrNeverReachedIsNamed) {
  const std::vector<sim::Window>& w = sim::pacingWindows();
  struct Case {
    sim::Result run;
    std::vector<std::string> named;  // the milestones the problems begin with
  };
  const double h = 3600;
  const Case cases[] = {
      {ranTo(400 * h, {{"boss 1", 120}, {"boss 30", 35 * h}, {"ending", 395 * h}}), {}},
      {ranTo(400 * h, {{"boss 1", 30}, {"boss 30", 35 * h}, {"ending", 395 * h}}), {"boss 1"}},
      {ranTo(400 * h, {{"boss 1", 11 * 60}, {"boss 30", 35 * h}, {"ending", 395 * h}}), {"boss 1"}},
      {ranTo(400 * h, {{"boss 1", 120}, {"boss 30", 120 * h}, {"ending", 395 * h}}), {"boss 30"}},
      {ranTo(1000 * h, {{"boss 1", 120}, {"boss 30", 35 * h}}), {"ending"}},
      {ranTo(60 * h, {{"boss 1", 120}, {"boss 30", 35 * h}, {"ending", 50 * h}}), {"ending"}},
      // a run of an hour cannot tell about the later windows
      {ranTo(1 * h, {{"boss 1", 120}}), {}},
      {ranTo(1 * h, {}), {"boss 1"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = sim::windowProblems(c.run, w);
    ASSERT_EQ(problems.size(), c.named.size()) << (problems.empty() ? "" : problems[0]);
    for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i].rfind(c.named[i] + ":", 0), 0u) << problems[i];
  }
}

// The documents-folder tables of --data-dir are what the run plays: a first boss
// with a thousand times its hit points leaves the first window, and the command
// says which milestone did.
TEST(SimulatorTest, TheWindowCheckFailsOnTablesThatMissAPromise) {
  const auto dir = std::filesystem::temp_directory_path() / ("pi-sim-windows-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ifstream in(std::string(PI_SOURCE_DIR) + "/data/xml_boss.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string xml = text.str();
    const auto at = xml.find("<hp>101000</hp>");
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, 15, "<hp>101000000</hp>");
    std::ofstream(dir / "xml_boss.xml") << xml;
  }
  std::string out, err;
  EXPECT_EQ(runCommand({"--until", "boss:1", "--hours", "0.2", "--data-dir", dir.string(), "--check-windows"}, out, err), 4)
      << out << err;
  EXPECT_NE(err.find("pacing window left: boss 1: not reached"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

}  // namespace
