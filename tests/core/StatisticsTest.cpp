// The statistics page: its figures add up across frames and launches, a damaged file
// costs only the damaged figure, and the page shows the record's own counters.
#include "core/Statistics.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/UserInfo.h"

namespace {

TEST(StatisticsKeeper, CountsPlayedTimeInWholeMillisecondsWithoutLosingFractions) {
  eng::MemoryStore store;
  StatisticsKeeper k;
  k.attach(&store);
  // 600 frames of a sixtieth of a second: every fraction of a millisecond carried over
  for (int i = 0; i < 600; ++i) k.played(1.0f / 60.0f);
  EXPECT_NEAR(static_cast<double>(k.figures().playedMs), 10000.0, 1.0);
  EXPECT_EQ(k.figures().longestSessionMs, k.figures().playedMs);
  // written at least once every five seconds of play, with no save of the record
  EXPECT_GE(statistics::read(store).playedMs, 5000);
  // a stalled or a broken clock adds nothing
  const auto before = k.figures().playedMs;
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) k.played(bad);
  EXPECT_EQ(k.figures().playedMs, before);
}

TEST(StatisticsKeeper, ALaterLaunchAddsToTheTotalAndKeepsTheLongestSession) {
  eng::MemoryStore store;
  {
    StatisticsKeeper first;
    first.attach(&store);
    for (int i = 0; i < 120; ++i) first.played(0.5f);  // a minute
    first.rebirth();
    first.stonesPaid(40);
    first.leatherPaid(7);
    first.fightLost();
    first.hit(1234);
    first.hit(99);
    first.detach();
  }
  StatisticsKeeper second;
  second.attach(&store);
  for (int i = 0; i < 20; ++i) second.played(0.5f);  // ten seconds
  second.rebirth();
  second.stonesPaid(2);
  second.detach();
  const PlayStatistics s = statistics::read(store);
  EXPECT_EQ(s.playedMs, 70000);
  EXPECT_EQ(s.longestSessionMs, 60000) << "the shorter session replaced the longest";
  EXPECT_EQ(s.rebirths, 2);
  EXPECT_EQ(s.stonesEarned, 42);
  EXPECT_EQ(s.leatherEarned, 7);
  EXPECT_EQ(s.fightsLost, 1);
  EXPECT_EQ(s.highestHit, 1234);
  // after leaving, nothing more is written
  second.rebirth();
  second.save();
  EXPECT_EQ(statistics::read(store).rebirths, 2);
}

TEST(StatisticsKeeper, FiguresStopAtTheTopOfTheRange) {
  eng::MemoryStore store;
  store.setString("stonesEarned", std::to_string(std::numeric_limits<std::int64_t>::max() - 1));
  StatisticsKeeper k;
  k.attach(&store);
  k.stonesPaid(5);
  k.leatherPaid(-5);  // nothing paid is never a loss
  EXPECT_EQ(k.figures().stonesEarned, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(k.figures().leatherEarned, 0);
}

// The file is outside input: each figure is read on its own, and one that is no
// count reads as zero without costing the others.
TEST(StatisticsFile, AnUnreadableFigureCostsOnlyItself) {
  const struct {
    const char* text;
    std::int64_t read;
  } cases[] = {{"12", 12}, {"-3", 0}, {"12abc", 0}, {"", 0}, {"99999999999999999999", 0}, {" 5", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng::MemoryStore store;
    store.setString("rebirths", c.text);
    store.setString("fightsLost", "4");
    const PlayStatistics s = statistics::read(store);
    EXPECT_EQ(s.rebirths, c.read);
    EXPECT_EQ(s.fightsLost, 4);
  }
}

TEST(StatisticsPage, ShowsDurationsAndTheRecordsOwnCounters) {
  const struct {
    std::int64_t ms;
    const char* text;
  } durations[] = {{0, "0초"},          {999, "0초"},           {59999, "59초"},
                   {60000, "1분 00초"}, {754000, "12분 34초"},  {3600000, "1시간 00분"},
                   {11100000, "3시간 05분"}, {-5, "0초"}};
  for (const auto& d : durations) EXPECT_EQ(statistics::durationText(d.ms), d.text) << d.ms;

  userInfo u;
  u.tPlanet1 = 1200;
  u.tPlanet2 = 30;
  u.tPlanet5 = 1;
  u.bossCount = 7;
  PlayStatistics s;
  s.highestHit = 1234567;
  s.rebirths = 3;
  const auto f = statistics::figures(u, s);
  EXPECT_EQ(f[2], "1,231개");
  EXPECT_EQ(f[3], "1,200 · 30 · 0 · 0 · 1");
  EXPECT_EQ(f[4], "7마리");
  EXPECT_EQ(f[6], "3번");
  EXPECT_EQ(f[9], "1,234,567");
}

}  // namespace
