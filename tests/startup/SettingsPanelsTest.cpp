// The shared panels in the planet field: the music switch and the version line, the
// cloud confirmations through the panel stack, the leaderboard screen, the web link,
// the story book and the exit dialog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Services.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "platform/AppExit.h"
#include "platform/GamesService.h"
#include "platform/OpenUrl.h"
#include "scenes/Art.h"
#include "startup/CsLeaderboardPanel.h"
#include "startup/CsSettingPanel.h"
#include "startup/storyPanel.h"
#include "tests/support/FieldFixture.h"

namespace {

// Boards with many players, as the screen would get them from an online service.
class ScriptedBoards final : public plat::GamesService {
 public:
  // The transparent comparator std::less<> allows a lookup by string_view, which is what scores()
  // receives.
  std::map<std::string, std::vector<plat::LeaderboardEntry>, std::less<>> boards;
  std::string me = "me";
  // Answers before returning, so a caller's callback runs inside its own signIn() call and no
  // frames have to pass.
  void signIn(Done done) override { done(true); }
  bool signedIn() const override { return true; }
  std::string playerId() const override { return me; }
  std::string displayName() const override { return "나"; }
  void reportScore(std::string_view, std::int64_t, Done done) override { done(true); }
  // Returns a copy, in the order the test gave. A board that was not scripted looks the same as
  // one without players.
  std::vector<plat::LeaderboardEntry> scores(std::string_view id) const override {
    auto it = boards.find(id);
    return it == boards.end() ? std::vector<plat::LeaderboardEntry>{} : it->second;
  }
};

// Shared base for the panel tests, the leaderboard fixture included; it adds button clicks by path
// and undoes the platform settings a test may leave behind.
class PanelsTest : public FieldFixture {
 protected:
  // The launcher and the quit request belong to the platform layer, not to the fixture, and would
  // carry over into the next test. A launcher may also hold references to a test's local
  // variables, which are gone by now.
  void TearDown() override {
    plat::setUrlLauncher({});
    plat::clearQuitRequest();
    FieldFixture::TearDown();
  }
  CsSettingPanel* settings() { return find("settingPanel")->getComponent<CsSettingPanel>(); }
  // The lookup leaves out objects that are not shown, so a click also proves that the button was
  // visible. A failed ASSERT ends only this helper; the calling test goes on.
  void click(const std::string& path) {
    eng::GameObject* o = world().find(path, false);
    ASSERT_NE(o, nullptr) << path << " is not shown";
    o->getComponent<eng::Button>()->click();
  }
};

// --- the music switch ---

TEST_F(PanelsTest, TheKnobFollowsTheRecordEachTimeThePanelIsShown) {
  // Flag 1 is muted and 0 is playing, and the same numbers index the knob positions in v_bgm.
  play([](userInfo& u) { u.bgm = 1; });
  click("settingButton");
  CsSettingPanel* s = settings();
  EXPECT_EQ(s->_bgm->localPosition, s->v_bgm[1]);
  EXPECT_EQ(s->versionText->text, "\nversion" + manager().gameVersion);
  back();
  // Changes the record without telling the panel, so a knob placed just once, at the first
  // opening, would fail here.
  manager().user.bgm = 0;
  click("settingButton");
  EXPECT_EQ(s->_bgm->localPosition, s->v_bgm[0]);
}

TEST_F(PanelsTest, AMusicFlagOutsideTheSwitchShowsMuted) {
  // the music player mutes for any value but 0, so the knob says so too
  play([](userInfo& u) { u.bgm = 7; });
  click("settingButton");
  // Any flag but 0 leads to position 1, in step with the mute checked below.
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[1]);
  EXPECT_TRUE(manager().audioSource->mute);
}

TEST_F(PanelsTest, MusicOffMutesAtOnceIsStoredAndHoldsAcrossTheNextTrack) {
  play();
  ASSERT_FALSE(manager().audioSource->mute);
  click("settingButton");
  const uint64_t saves = manager().saves();
  click("settingPanel/bgmOff");
  EXPECT_TRUE(manager().audioSource->mute);
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[1]);
  // Exactly one more save: the switch stores its change at once and does not store it twice.
  EXPECT_EQ(manager().saves(), saves + 1);
  EXPECT_EQ(stored().bgm, 1);
  // the boss dungeon changes the track and applies the record again
  g()->LoadScene("Boss");
  // The scene change needs some frames to finish; the ASSERT below stops the test if it has not.
  frames(6);
  ASSERT_EQ(world().sceneName(), "Boss");
  // Clip 1 shows that the boss track is set, so the mute below was kept or applied again across
  // the change.
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[1]);
  EXPECT_TRUE(manager().audioSource->mute);
}

TEST_F(PanelsTest, MusicOnUnmutesAndOtherNumbersAreNoButton) {
  play([](userInfo& u) { u.bgm = 1; });
  click("settingButton");
  settings()->bgm_check(0);
  EXPECT_FALSE(manager().audioSource->mute);
  EXPECT_EQ(stored().bgm, 0);
  const uint64_t saves = manager().saves();
  // Only 0 and 1 are positions of the switch. "2" and "on" must be dropped before the record is
  // touched, which the unchanged flag and save count show.
  settings()->invoke("bgm_check", "2");
  settings()->invoke("bgm_check", "on");
  EXPECT_EQ(manager().user.bgm, 0);
  EXPECT_EQ(manager().saves(), saves);
  EXPECT_EQ(settings()->_bgm->localPosition, settings()->v_bgm[0]);
}

// --- cloud confirmations ---

TEST_F(PanelsTest, CloudButtonsOpenTheirConfirmationOnThePanelStack) {
  play();
  click("settingButton");
  click("settingPanel/saveButton");
  EXPECT_TRUE(active("savePanel"));
  // Settings panel and confirmation, with the confirmation last; back() takes the last one off.
  ASSERT_EQ(g()->onPanel.size(), 2u);
  EXPECT_EQ(g()->onPanel.back().get(), find("savePanel"));
  back();
  EXPECT_FALSE(active("savePanel"));
  EXPECT_TRUE(active("settingPanel"));
  click("settingPanel/loadButton");
  EXPECT_TRUE(active("loadPanel"));
  click("loadPanel/cancelButton");
  // The cancel button also takes the panel off the stack, as the size of 1 below shows; hiding it
  // alone would leave a stale entry for the back key.
  EXPECT_FALSE(active("loadPanel"));
  EXPECT_EQ(g()->onPanel.size(), 1u);
}

TEST_F(PanelsTest, ConfirmingHandsOverToTheControllersCloudEntryPoints) {
  play();
  click("settingButton");
  click("settingPanel/saveButton");
  click("savePanel/confirmButton");
  // Save() closes the confirmation first, whatever the exchange then does
  EXPECT_FALSE(active("savePanel"));
  // click() finds only shown buttons, so this also checks that the settings panel is still open
  // after the save was confirmed.
  click("settingPanel/loadButton");
  click("loadPanel/confirmButton");
  EXPECT_FALSE(active("loadPanel"));
  EXPECT_EQ(manager().sceneName, "Game");
}

// --- the leaderboard screen ---

class LeaderboardTest : public PanelsTest {
 protected:
  // Remembers the service after the base set-up, so TearDown() puts back whatever that set-up left
  // in place.
  void SetUp() override {
    PanelsTest::SetUp();
    saved_ = services().games;
  }
  // Must run before the fixture is destroyed, because services().games points at its member
  // `boards`.
  void TearDown() override {
    services().games = saved_;
    PanelsTest::TearDown();
  }
  // Enters the field with `boards` as the games service.
  void playWith() {
    // Entering the field comes first because the panel is looked up in the running scene. The
    // service is swapped before install(), which makes showLeaderboards() on it open this panel.
    play();
    services().games = &boards;
    find("leaderboardPanel")->getComponent<CsLeaderboardPanel>()->install();
  }
  static plat::LeaderboardEntry entry(int rank, std::string id, std::string name, int64_t score) {
    return {rank, std::move(id), std::move(name), score, 0};
  }
  // Board first, then line, both from 0: line(1, 0, "score") reads "rows[1][0]/score".
  std::string line(int board, int i, const std::string& part) {
    return text("rows[" + std::to_string(board) + "][" + std::to_string(i) + "]/" + part);
  }
  ScriptedBoards boards;

 private:
  plat::GamesService* saved_ = nullptr;
};

TEST_F(LeaderboardTest, ShowsBothBoardsBestFirstThroughThePanelStack) {
  // The board ids come from the settings, so the scripted lists land under the same ids the screen
  // asks for.
  const GameSettings& s = services().settings;
  boards.boards[s.leaderboardBosses] = {entry(1, "a", "가나다", 30), entry(2, "me", "나", 12)};
  boards.boards[s.leaderboardStage] = {entry(1, "b", "Stage Hero", 1234567)};
  playWith();
  click("settingButton");
  click("settingPanel/leaderboardButton");
  ASSERT_TRUE(active("leaderboardPanel"));
  // Opened from the settings panel, the screen lies on top of it; back() later uncovers the
  // settings again.
  EXPECT_EQ(g()->onPanel.back().get(), find("leaderboardPanel"));
  EXPECT_EQ(text("boards[0]/heading"), "보스 처치");
  EXPECT_EQ(text("boards[1]/heading"), "스테이지");
  EXPECT_EQ(line(0, 0, "rank"), "1");
  EXPECT_EQ(line(0, 0, "name"), "가나다");
  EXPECT_EQ(line(0, 0, "score"), "30");
  EXPECT_EQ(line(0, 1, "name"), "나");
  EXPECT_FALSE(active("rows[0][2]"));
  // The score is grouped by thousands: 1234567 becomes "1,234,567".
  EXPECT_EQ(line(1, 0, "score"), "1,234,567");
  EXPECT_FALSE(active("emptyTexts[0]"));
  auto* screen = find("leaderboardPanel")->getComponent<CsLeaderboardPanel>();
  // Ownership follows the id "me" in the second entry, and it changes both the text colour and the
  // stripe.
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
  // Fifteen players, five more than there are lines, with the player's own entry at the very end.
  for (int i = 1; i <= 15; ++i)
    many.push_back(entry(i, i == 15 ? "me" : "p" + std::to_string(i), "P" + std::to_string(i), 100 - i));
  boards.boards[services().settings.leaderboardBosses] = many;
  playWith();
  services().games->showLeaderboards();
  ASSERT_TRUE(active("leaderboardPanel"));
  EXPECT_EQ(line(0, 8, "rank"), "9");
  // The last line gives up rank 10 for the player's own rank 15, while the line above still shows
  // rank 9.
  EXPECT_EQ(line(0, 9, "rank"), "15");
  EXPECT_EQ(line(0, 9, "name"), "P15");
  EXPECT_TRUE(active("emptyTexts[1]"));
  // An empty board shows its message instead of lines, so even its first line is hidden.
  EXPECT_FALSE(active("rows[1][0]"));
}

TEST_F(LeaderboardTest, TheScreenOfAnEndedSceneOpensNothing) {
  playWith();
  // The field and its panel end here, but `boards` stays the current service, so the call below
  // reaches a service whose screen is gone. It has to log that and open nothing.
  g()->LoadScene("Boss");
  frames(6);
  ASSERT_EQ(world().sceneName(), "Boss");
  eng::LogCapture log;
  services().games->showLeaderboards();
  EXPECT_TRUE(log.contains("leaderboards: this scene has no leaderboard screen"));
}

// `in` and `out` are UTF-8 bytes, while `max` is a number of characters; the ellipsis of a cut
// name is not counted in it.
struct NameCase {
  const char* in;
  size_t max;
  const char* out;
};

// A name of 14 syllables is cut after 12, one of exactly 12 is not. Broken input costs one '?' per
// byte: two for the sequence cut short after \xea\xb0, three for the surrogate. The valid
// four-byte character passes unchanged.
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

// --- the web page ---

TEST_F(PanelsTest, TheWebButtonOpensTheConfiguredAddressAndNothingElse) {
  std::vector<std::string> opened;
  // Replaces only the final browser start, so the address check still runs before it and refused
  // addresses never reach `opened`. TearDown() removes the launcher, which refers to this local
  // vector.
  plat::setUrlLauncher([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  play();
  click("settingButton");
  click("settingPanel/urlButton");
  settings()->url("");
  eng::LogCapture log;
  settings()->url("javascript:alert(1)");
  settings()->url("file:///etc/passwd");
  EXPECT_EQ(opened, (std::vector<std::string>{services().settings.webAddress, services().settings.webAddress}));
  EXPECT_TRUE(log.contains("web page: refused the address \"javascript:alert(1)\""));
}

TEST_F(PanelsTest, AFailedBrowserStartIsLoggedNotHidden) {
  // A false result means the browser did not start. The https address passes the check, so the
  // failure can come only from here.
  plat::setUrlLauncher([](const std::string&) { return false; });
  play();
  eng::LogCapture log;
  settings()->url("https://example.com/x");
  EXPECT_TRUE(log.contains("web page: the browser could not be started for https://example.com/x"));
}

// --- the story book ---

TEST_F(PanelsTest, StoryPagesOnePerPressThenClosesAndStartsOverWhenReopened) {
  play();
  click("storyButton");
  auto* st = find("storyPanel")->getComponent<storyPanel>();
  ASSERT_EQ(st->sprites.size(), static_cast<size_t>(art::kStoryPages));
  // Pins the page count, because the texts "1 / 3" and the number of presses below are written out
  // for three pages.
  ASSERT_EQ(art::kStoryPages, 3);
  EXPECT_EQ(st->image->sprite, art::storyPage(0));
  EXPECT_EQ(text("storyPanel/pageText"), "1 / 3");
  click("storyPanel/nextButton");
  // `index` counts from 0 while the page text counts from 1, so index 1 is the second page.
  EXPECT_EQ(st->index, 1);
  EXPECT_EQ(st->image->sprite, art::storyPage(1));
  // The picture is a button too and turns the page just as the next button does.
  click("storyPanel/image");
  EXPECT_EQ(st->image->sprite, art::storyPage(2));
  EXPECT_EQ(text("storyPanel/caption"), st->captions[2]);
  // Index 2 is the last page, so this press closes the book instead of moving on to an index 3.
  click("storyPanel/nextButton");
  EXPECT_FALSE(active("storyPanel"));
  EXPECT_TRUE(g()->onPanel.empty());
  click("storyButton");
  // Opening starts over at the first page; the position from the last reading is not kept.
  EXPECT_EQ(st->index, 0);
  EXPECT_EQ(st->image->sprite, art::storyPage(0));
  EXPECT_EQ(text("storyPanel/pageText"), "1 / 3");
}

TEST_F(PanelsTest, TheLastPageClosesOnlyTheStory) {
  play();
  click("settingButton");
  click("storyButton");
  // The first two presses turn to pages 2 and 3 and the third closes the book. It may take only
  // itself off the stack, since the settings panel was opened before it.
  for (int i = 0; i < 3; ++i) click("storyPanel/nextButton");
  EXPECT_FALSE(active("storyPanel"));
  EXPECT_TRUE(active("settingPanel"));
}

// --- the exit dialog ---

TEST_F(PanelsTest, TheExitDialogComesWithTheBackKeyAndEndsTheGame) {
  play();
  // With no panel open the back key has nothing to close and brings up the exit dialog instead.
  back();
  ASSERT_TRUE(active("exitPanel"));
  click("exitPanel/cancelButton");
  EXPECT_FALSE(active("exitPanel"));
  EXPECT_FALSE(host->quitRequested());
  back();
  // Counted after the dialog is open; leaving through it must not write the record once more.
  const uint64_t saves = manager().saves();
  click("exitPanel/exitButton");
  // Exit only raises a request, so the test keeps running and can check it; TearDown() clears it
  // for the next test.
  EXPECT_TRUE(host->quitRequested());
  EXPECT_EQ(manager().saves(), saves);
}

}  // namespace
