// The services of a build that has none: every request fails, never inside the call
// that made it but at the next drain of the service's own queue, and the log hears
// of each kind once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "platform/NullGamesService.h"
#include "platform/NullVideoAds.h"

namespace {

using plat::SavedGameStatus;

// Makes requests of the null games and video services, all built on the queue `frame`, and records
// the answers in local variables. The order in the tests is the point: make the requests, check
// that nothing has answered and that the world's queue is empty, drain `frame`, then check the
// answers. The log is captured for the whole test, so repeated requests can be shown to leave a
// single line of each kind.
class NullServicesTest : public ::testing::Test {
 protected:
  // How many lines of the log begin with `prefix`.
  long lines(const std::string& prefix) const {
    const auto& all = log.lines();
    // rfind from position 0 can match at index 0 and nowhere else, which makes this a test for
    // "begins with".
    return std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  // the running game's own queue, which the services must leave alone
  eng::World world;
  // Handed to the services; their answers wait here until the test drains it.
  eng::MainThreadQueue frame;
  eng::LogCapture log;
};

TEST_F(NullServicesTest, TheGamesServiceNeverSignsInKeepsNoScoresAndNoCloud) {
  plat::NullGamesService games(frame);
  std::vector<bool> signIns, reports;
  std::vector<SavedGameStatus> cloud;
  // Two rounds: every request must be answered again, while its log line must not be repeated.
  for (int i = 0; i < 2; ++i) {
    games.signIn([&](bool ok) { signIns.push_back(ok); });
    games.reportScore("leaderboard_bosses", 30, [&](bool ok) { reports.push_back(ok); });
    plat::SavedGames* saved = games.savedGames();
    ASSERT_NE(saved, nullptr);
    saved->open("p", [&](SavedGameStatus s, plat::SavedGameInfo info) {
      EXPECT_EQ(info.name, "p");
      cloud.push_back(s);
    });
    // The info carries just a name; the other two fields stay empty, as no earlier open filled
    // them in.
    saved->commit({"p", {}, {}}, {1, 2}, std::chrono::milliseconds(5), "d", [&](SavedGameStatus s) { cloud.push_back(s); });
    saved->read({"p", {}, {}}, [&](SavedGameStatus s, std::vector<std::uint8_t> bytes) {
      EXPECT_TRUE(bytes.empty());
      cloud.push_back(s);
    });
  }
  EXPECT_TRUE(signIns.empty() && reports.empty() && cloud.empty()) << "answered inside the call";
  // Checked before the drain, while an answer posted to the wrong queue would still be sitting
  // there.
  EXPECT_TRUE(world.posted().empty()) << "answered on a queue that is not the service's";
  frame.drain();
  EXPECT_EQ(signIns, (std::vector<bool>{false, false}));
  EXPECT_EQ(reports, (std::vector<bool>{false, false}));
  // Open, commit and read in two rounds make 3 x 2 = 6 answers, all with the same status.
  EXPECT_EQ(cloud, std::vector<SavedGameStatus>(6, SavedGameStatus::NotSignedIn));
  EXPECT_FALSE(games.signedIn());
  EXPECT_EQ(games.playerId(), "");
  EXPECT_EQ(games.displayName(), "");
  EXPECT_TRUE(games.scores("leaderboard_bosses").empty());
  EXPECT_EQ(lines("games service: none here; nobody signs in"), 1);
  EXPECT_EQ(lines("games service: none here; scores are dropped"), 1);
  EXPECT_EQ(lines("saved games: none here"), 1);
}

TEST_F(NullServicesTest, TheVideosNeverLoadAndThePlacementIsNeverReady) {
  plat::NullRewardedVideo rewarded(frame);
  plat::NullPlacementVideo placement(frame);
  rewarded.initialize("app");
  placement.initialize("game", true);
  std::vector<std::string> events;
  plat::RewardedVideoEvents e;
  e.onLoaded = [&] { events.push_back("loaded"); };
  e.onFailedToLoad = [&] { events.push_back("failedToLoad"); };
  e.onOpened = [&] { events.push_back("opened"); };
  e.onClosed = [&] { events.push_back("closed"); };
  // The events are set before the first loadAd, so both failures have a handler to reach.
  rewarded.setEvents(std::move(e));
  std::vector<plat::ShowResult> results;
  for (int i = 0; i < 2; ++i) {
    rewarded.loadAd({}, "unit");
    placement.show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  }
  EXPECT_TRUE(events.empty() && results.empty()) << "answered inside the call";
  EXPECT_TRUE(world.posted().empty()) << "answered on a queue that is not the service's";
  frame.drain();
  // One failure for each loadAd, and no opened or closed event beside them.
  EXPECT_EQ(events, (std::vector<std::string>{"failedToLoad", "failedToLoad"}));
  EXPECT_EQ(results, std::vector<plat::ShowResult>(2, plat::ShowResult::Failed));
  EXPECT_FALSE(rewarded.isLoaded());
  EXPECT_FALSE(placement.isReady("rewardedVideo"));
  rewarded.show();
  // A second drain gives an answer to show() its chance to arrive; without it the unchanged count
  // would prove nothing.
  frame.drain();
  EXPECT_EQ(events.size(), 2u) << "a show without a video does nothing";
  EXPECT_EQ(lines("rewarded video: none here"), 1);
  EXPECT_EQ(lines("placement video: none here"), 1);
}

// The services are destroyed while their answers are still queued, and the queue outlives them.
// Draining it afterwards must neither call the handlers nor touch the destroyed services.
TEST_F(NullServicesTest, AnswersOfVideoServicesThatAreGoneAreDropped) {
  int calls = 0;
  {
    plat::NullRewardedVideo rewarded(frame);
    plat::NullPlacementVideo placement(frame);
    plat::RewardedVideoEvents e;
    e.onFailedToLoad = [&] { ++calls; };
    rewarded.setEvents(std::move(e));
    rewarded.loadAd({}, "unit");
    placement.show("rewardedVideo", [&](plat::ShowResult) { ++calls; });
  }
  frame.drain();
  EXPECT_EQ(calls, 0);
}

}  // namespace
