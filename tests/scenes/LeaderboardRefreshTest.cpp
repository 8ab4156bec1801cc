// The leaderboard screen while it is open: a board that arrives from the server after
// the panel opened is drawn within a second, without opening the panel again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Services.h"
#include "platform/GamesService.h"
#include "startup/CsLeaderboardPanel.h"
#include "tests/support/PanelsFixture.h"

namespace {

class LateBoards final : public plat::GamesService {
 public:
  std::map<std::string, std::vector<plat::LeaderboardEntry>, std::less<>> boards;
  void signIn(Done done) override { done(true); }
  bool signedIn() const override { return true; }
  std::string playerId() const override { return "me"; }
  std::string displayName() const override { return "나"; }
  void reportScore(std::string_view, std::int64_t, Done done) override { done(true); }
  std::vector<plat::LeaderboardEntry> scores(std::string_view id) const override {
    auto it = boards.find(id);
    return it == boards.end() ? std::vector<plat::LeaderboardEntry>{} : it->second;
  }
};

class LeaderboardRefreshTest : public PanelsTest {
 protected:
  void TearDown() override {
    services().games = saved_;
    PanelsTest::TearDown();
  }
  LateBoards boards_;
  plat::GamesService* saved_ = nullptr;
};

TEST_F(LeaderboardRefreshTest, ABoardThatArrivesWhileThePanelIsOpenIsDrawnWithinASecond) {
  play();
  saved_ = services().games;
  services().games = &boards_;
  find("leaderboardPanel")->getComponent<CsLeaderboardPanel>()->install();
  click("settingButton");
  click("settingPanel/leaderboardButton");
  ASSERT_TRUE(active("leaderboardPanel"));
  EXPECT_TRUE(active("emptyTexts[1]"));
  boards_.boards[services().settings.leaderboardStage] = {{1, "a", "먼저 온 이", 40, 0}, {131, "me", "나", 12, 0}};
  seconds(CsLeaderboardPanel::kRefreshSeconds + 0.1f);
  EXPECT_FALSE(active("emptyTexts[1]"));
  EXPECT_EQ(text("rows[1][0]/name"), "먼저 온 이");
  EXPECT_EQ(text("rows[1][1]/rank"), "131");
  EXPECT_EQ(text("rows[1][1]/name"), "나");
}

}  // namespace
