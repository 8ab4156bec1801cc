// The server killed (SIGKILL) while a device commits saves and reports scores, and
// started again on the same store, 200 times: every commit it answered ok is there
// after the restart, at most the one in flight is there too, and no answered score
// is lost.
#include <thread>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using ServerKill = ServerTest;

TEST_P(ServerKill, EveryCommitAnsweredOkOutlivesAKillDuringCommits) {
  Device d = device();
  ASSERT_EQ(d.signUp().status, 201);
  std::int64_t version = 0, gold = -1, best = 0;
  int answered = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<int> acked{0};
    std::atomic<std::int64_t> ackedVersion{version}, ackedGold{gold}, ackedBest{best};
    std::atomic<bool> stop{false};
    // the device commits one save after another, each on the one before, and
    // reports a higher stage each time, until the server stops answering
    std::thread client([&] {
      std::int64_t v = ackedVersion;
      for (std::int64_t i = 1; !stop; ++i) {
        const std::int64_t g = round * 1000 + i;
        const Answer c = d.commit(v, g, cloudBytes(g));
        if (c.status != 200) break;
        v = c.body["version"];
        ackedVersion = v;
        ackedGold = g;
        const std::int64_t stage = std::min<std::int64_t>(1001, round * 5 + i);
        const Answer s = d.report("leaderboard_stage", stage);
        if (s.status != 200) break;
        ackedBest = std::max<std::int64_t>(ackedBest, s.body["best"].get<std::int64_t>());
        ++acked;
      }
    });
    // killed once a few rounds of commits were answered, while the next is under way
    const int wanted = 1 + round % 4;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (acked < wanted && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    server_->kill();
    stop = true;
    client.join();
    answered += acked;

    start();
    d.moveTo(port());
    const Answer held = d.load();
    ASSERT_EQ(held.status, 200) << held.body;
    const std::int64_t v = held.body["version"];
    EXPECT_GE(v, ackedVersion.load());
    EXPECT_LE(v, ackedVersion.load() + 1);
    if (v == ackedVersion) {
      EXPECT_EQ(goldOf(held.body), ackedGold.load());
    }
    const Answer me = d.call("GET", "/v1/boards/leaderboard_stage/around?count=1");
    ASSERT_EQ(me.status, 200);
    EXPECT_GE(me.body["you"]["score"].get<std::int64_t>(), ackedBest.load());
    version = v;
    gold = goldOf(held.body);
    best = me.body["you"]["score"];
    if (HasFailure()) break;
  }
  EXPECT_GE(answered, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerKill, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace servertest
