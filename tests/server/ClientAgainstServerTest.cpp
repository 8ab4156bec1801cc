// The game's own online service against the real games server, on each engine: two
// devices become one player by a transfer code, the boards hold what either reports,
// a record saved on one loads on the other, a commit from a device that has not seen
// the newest version settles by the longest played time, and a server gone and back
// gets every score earned meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Nrbf.h"
#include "core/Services.h"
#include "core/UserInfo.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "platform/OnlineHttp.h"
#include "platform/OnlineWire.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/OnlineSteps.h"
#include "tests/support/TempFolder.h"

namespace {

using servertest::ServerTest;

class ClientAgainstServer : public ServerTest, protected testsupport::OnlineSteps {
 protected:
  void TearDown() override { eng::mainThread().drain(); }
  std::unique_ptr<OnlineGamesService> device(const plat::testing::TempFolder& folder) {
    return deviceOn(folder.path(), "http://127.0.0.1:" + std::to_string(port()));
  }
  // A record's cloud bytes, as the game writes them: the server takes nothing else.
  static std::vector<std::uint8_t> recordWithGold(std::int64_t gold) {
    userInfo u;
    u.gold = gold;
    return userInfoToNrbf(u, GameSettings{}.nrbfLibraryName);
  }
  static std::int64_t goldOf(const std::vector<std::uint8_t>& bytes) {
    const auto p = parseUserInfoNrbf(std::span(bytes.data(), bytes.size()));
    return p.record ? p.record->gold : -1;
  }
  // the frame thread's queue the services post to is the running world's
  eng::World world_;
  plat::testing::TempFolder deviceA_, deviceB_;
};

TEST_P(ClientAgainstServer, TwoDevicesBecomeOnePlayerAndShareTheBoardsAndTheSave) {
  auto a = device(deviceA_);
  auto b = device(deviceB_);
  ASSERT_TRUE(signIn(*a));
  ASSERT_TRUE(signIn(*b));
  ASSERT_TRUE(plat::online::validServerPlayerId(a->playerId())) << a->playerId() << " is no player of the server";
  ASSERT_NE(a->playerId(), b->playerId());
  ASSERT_TRUE(report(*a, "leaderboard_stage", 40));
  ASSERT_TRUE(report(*b, "leaderboard_stage", 25));

  Opened opened = open(*a, a->playerId());
  ASSERT_EQ(opened.status, SavedGameStatus::Success);
  ASSERT_EQ(commit(*a, opened.info, recordWithGold(777), 90'000), SavedGameStatus::Success);

  std::string code;
  a->requestTransferCode([&](bool ok, std::string c, int, std::string) {
    if (ok) code = std::move(c);
  });
  settle(*a);
  ASSERT_EQ(code.size(), 9u);
  bool claimed = false;
  b->claimTransferCode(code, [&](bool ok, std::string) { claimed = ok; });
  settle(*b);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(b->playerId(), a->playerId());

  Opened onB = open(*b, b->playerId());
  ASSERT_EQ(onB.status, SavedGameStatus::Success);
  EXPECT_EQ(onB.info.playedTime.count(), 90'000);
  auto [status, bytes] = read(*b, onB.info);
  ASSERT_EQ(status, SavedGameStatus::Success);
  EXPECT_EQ(goldOf(bytes), 777);

  // the board as either device reads it: both players' bests, best first
  ASSERT_TRUE(eventually(*b, [&] { return b->scores("leaderboard_stage").size() >= 2; }));
  const auto board = b->scores("leaderboard_stage");
  EXPECT_EQ(board.front().score, 40);
  EXPECT_EQ(board.front().playerId, a->playerId());
}

// A opened version 1, B committed version 2 meanwhile: A's commit is no overwrite; the
// copy that played longer is the one both devices then read.
TEST_P(ClientAgainstServer, ACommitOnAVersionNotSeenSettlesByTheLongestPlayedTime) {
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  Opened first = open(*a, a->playerId());
  ASSERT_EQ(commit(*a, first.info, recordWithGold(1), 10'000), SavedGameStatus::Success);
  Opened stale = open(*a, a->playerId());

  std::string code;
  a->requestTransferCode([&](bool ok, std::string c, int, std::string) {
    if (ok) code = std::move(c);
  });
  settle(*a);
  auto b = device(deviceB_);
  bool claimed = false;
  b->claimTransferCode(code, [&](bool ok, std::string) { claimed = ok; });
  settle(*b);
  ASSERT_TRUE(claimed);
  Opened onB = open(*b, b->playerId());
  ASSERT_EQ(commit(*b, onB.info, recordWithGold(2), 50'000), SavedGameStatus::Success);

  // A played less than B's copy: the server's copy stays
  EXPECT_EQ(commit(*a, stale.info, recordWithGold(3), 20'000), SavedGameStatus::Success);
  Opened now = open(*a, a->playerId());
  auto [status, bytes] = read(*a, now.info);
  ASSERT_EQ(status, SavedGameStatus::Success);
  EXPECT_EQ(goldOf(bytes), 2) << "an older device's commit overwrote the newer copy";
  EXPECT_EQ(now.info.playedTime.count(), 50'000);
}

TEST_P(ClientAgainstServer, ScoresEarnedWhileTheServerIsGoneReachItWhenItReturns) {
  auto a = device(deviceA_);
  ASSERT_TRUE(signIn(*a));
  const int at = port();
  server_->kill();
  bool kept = false;
  a->reportScore("leaderboard_bosses", 7, [&](bool ok) { kept = ok; });
  settle(*a);
  EXPECT_TRUE(kept) << "a score earned offline is kept for later";
  EXPECT_FALSE(a->queuedScores().empty());
  // back on the same address, over the same store: the device tries again on its own
  start({"--listen", "127.0.0.1:" + std::to_string(at)});
  ASSERT_EQ(port(), at);
  ASSERT_TRUE(eventually(*a, [&] { return a->queuedScores().empty(); }));
  ASSERT_TRUE(eventually(*a, [&] {
    const auto board = a->scores("leaderboard_bosses");
    return !board.empty() && board.front().score == 7 && board.front().playerId == a->playerId();
  }));
}

INSTANTIATE_TEST_SUITE_P(Engines, ClientAgainstServer, ::testing::Values("sqlite", "postgresql"),
                         servertest::engineName);

}  // namespace
