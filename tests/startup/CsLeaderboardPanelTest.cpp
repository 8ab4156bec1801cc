// The leaderboard screen: both boards best first through the panel stack, an empty
// board, the player below the last line, an ended scene, and clean names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Services.h"
#include "engine/Log.h"
#include "platform/GamesService.h"
#include "startup/CsLeaderboardPanel.h"
#include "tests/support/PanelsFixture.h"

namespace {

// Boards with many players, as the screen would get them from an online service.
class ScriptedBoards final : public plat::GamesService {
 public:
  // std::less<> lets find() take the string_view of scores() directly, without building a
  // std::string key.
  std::map<std::string, std::vector<plat::LeaderboardEntry>, std::less<>> boards;
  // Compared with the id of an entry, not its name: the entry "P15" below counts as the player's
  // because its id is "me".
  std::string me = "me";
  void signIn(Done done) override { done(true); }
  bool signedIn() const override { return true; }
  std::string playerId() const override { return me; }
  std::string displayName() const override { return "나"; }
  // Reports success but drops the score, so a board holds just what the test put in it.
  void reportScore(std::string_view, std::int64_t, Done done) override { done(true); }
  // Hands out the whole list as scripted, neither sorted nor shortened; fitting it to the lines is
  // left to the screen. An id without a board gives an empty list.
  std::vector<plat::LeaderboardEntry> scores(std::string_view id) const override {
    auto it = boards.find(id);
    return it == boards.end() ? std::vector<plat::LeaderboardEntry>{} : it->second;
  }
};


class LeaderboardTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    saved_ = services().games;
  }
  // services() keeps a plain pointer to the member `boards`, which dies with the fixture. The old
  // service goes back first, so the base tear-down already runs with it.
  void TearDown() override {
    services().games = saved_;
    PanelsTest::TearDown();
  }
  // Enters the field with `boards` as the games service.
  void playWith() {
    // The order matters: the panel can be looked up once the field is entered, and install() has
    // to run with the scripted service already in place.
    play();
    services().games = &boards;
    find("leaderboardPanel")->getComponent<CsLeaderboardPanel>()->install();
  }
  static plat::LeaderboardEntry entry(int rank, std::string id, std::string name, int64_t score) {
    return {rank, std::move(id), std::move(name), score, 0};
  }
  // For example line(0, 1, "name") reads the text at "rows[0][1]/name", the second line of the
  // first board.
  std::string line(int board, int i, const std::string& part) {
    return text("rows[" + std::to_string(board) + "][" + std::to_string(i) + "]/" + part);
  }
  ScriptedBoards boards;

 private:
  plat::GamesService* saved_ = nullptr;
};


TEST_F(LeaderboardTest, ShowsBothBoardsBestFirstThroughThePanelStack) {
  const GameSettings& s = services().settings;
  boards.boards[s.leaderboardBosses] = {entry(1, "a", "가나다", 30), entry(2, "me", "나", 12)};
  boards.boards[s.leaderboardStage] = {entry(1, "b", "Stage Hero", 1234567)};
  playWith();
  click("settingButton");
  click("settingPanel/leaderboardButton");
  ASSERT_TRUE(active("leaderboardPanel"));
  EXPECT_EQ(g()->onPanel.back().get(), find("leaderboardPanel"));
  EXPECT_EQ(text("boards[0]/heading"), "보스 처치");
  EXPECT_EQ(text("boards[1]/heading"), "스테이지");
  EXPECT_EQ(line(0, 0, "rank"), "1");
  EXPECT_EQ(line(0, 0, "name"), "가나다");
  EXPECT_EQ(line(0, 0, "score"), "30");
  EXPECT_EQ(line(0, 1, "name"), "나");
  EXPECT_FALSE(active("rows[0][2]"));
  EXPECT_EQ(line(1, 0, "score"), "1,234,567");
  EXPECT_FALSE(active("emptyTexts[0]"));
  auto* screen = find("leaderboardPanel")->getComponent<CsLeaderboardPanel>();
  EXPECT_EQ(screen->rows[0][1].name->color, screen->ownColor);
  EXPECT_EQ(screen->rows[0][0].name->color, screen->otherColor);
  EXPECT_EQ(screen->rows[0][1].stripe->color, screen->ownStripe);
  EXPECT_EQ(screen->rows[0][0].stripe->color, screen->rows[0][0].stripeColor);
  back();
  EXPECT_FALSE(active("leaderboardPanel"));
  EXPECT_TRUE(active("settingPanel"));
}

TEST_F(LeaderboardTest, AnEmptyBoardSaysSoAndAPlayerBelowTheLinesTakesTheLast) {
  std::vector<plat::LeaderboardEntry> many;
  // Scores run from 99 down to 85, already best first, and the player comes last with rank 15.
  for (int i = 1; i <= 15; ++i)
    many.push_back(entry(i, i == 15 ? "me" : "p" + std::to_string(i), "P" + std::to_string(i), 100 - i));
  boards.boards[services().settings.leaderboardBosses] = many;
  playWith();
  services().games->showLeaderboards();
  ASSERT_TRUE(active("leaderboardPanel"));
  EXPECT_EQ(line(0, 8, "rank"), "9");
  EXPECT_EQ(line(0, 9, "rank"), "15");
  EXPECT_EQ(line(0, 9, "name"), "P15");
  // The stage board was never scripted, so scores() returns an empty list for it.
  EXPECT_TRUE(active("emptyTexts[1]"));
  EXPECT_FALSE(active("rows[1][0]"));
}

TEST_F(LeaderboardTest, TheScreenOfAnEndedSceneOpensNothing) {
  playWith();
  g()->LoadScene("Boss");
  frames(6);
  ASSERT_EQ(world().sceneName(), "Boss");
  // Capturing starts after the scene change, so the message must come from the call below.
  eng::LogCapture log;
  services().games->showLeaderboards();
  EXPECT_TRUE(log.contains("leaderboards: this scene has no leaderboard screen"));
}

// `max` counts characters, not bytes: twelve Hangul syllables take 36 bytes in UTF-8 and still fit
// a limit of 12.
struct NameCase {
  const char* in;
  size_t max;
  const char* out;
};


// The 14-syllable name keeps its first 12 and gets the ellipsis on top of them, while one of
// exactly 12 stays whole. Tabs and line breaks become spaces. Each byte that is not part of valid
// UTF-8 becomes one '?', so the three-byte surrogate gives three.
TEST(LeaderboardNames, AreCleanUtf8CutToTheirLine) {
  const NameCase cases[] = {
      {"Player", 12, "Player"},
      {"가나다라마바사아자차카타파하", 12, "가나다라마바사아자차카타…"},
      {"가나다라마바사아자차카타", 12, "가나다라마바사아자차카타"},
      {"a\tb\nc", 12, "a b c"},
      {"bad\xff\xfe", 12, "bad??"},
      {"cut\xea\xb0", 12, "cut??"},
      {"\xc0\xaf", 12, "??"},             // an overlong '/'
      {"\xed\xa0\x80", 12, "???"},        // a surrogate
      {"\xf0\x9f\x9a\x80!", 12, "\xf0\x9f\x9a\x80!"},
      {"", 12, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsLeaderboardPanel::displayName(c.in, c.max), c.out) << c.in;
}

}  // namespace
