// The cloud copy as the player meets it: uploads and downloads from the planet field
// and the stage against the scripted saved games, the notices that end them, and the
// live record and local store that a failed exchange leaves alone.
#include <gtest/gtest.h>

#include <regex>

#include "core/Manager.h"
#include "core/Nrbf.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "field/CsGameManager.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "platform/GamesServiceSwitches.h"
#include "stage/CsStageManager.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace std::chrono_literals;
using plat::SavedGameStatus;
using plat::SavedGameStep;

// Tests enter the planet field or the stage with a signed-in player, start an exchange through the
// manager or the controller, and run frames until the scripted service has answered. They then
// compare the notices, the live record, the stored text and the cloud copies with what was there
// before.
class CloudSaveTest : public GameFixture {
 protected:
  // prepare runs after the defaults are set, so a test can override them, and it changes the
  // record with which the scene is entered.
  void field(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Game", [&](userInfo& u) {
      u.tutorial = 4;
      if (prepare) prepare(u);
    });
    ASSERT_NE(world().findComponent<CsGameManager>(), nullptr);
    ASSERT_TRUE(host->games().signedIn());
  }
  void stage(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Stage", [&](userInfo& u) {
      u.tutorial = 4;
      u.bossCount = 30;
      u._Planet = 1;
      if (prepare) prepare(u);
    });
    ASSERT_NE(stageController(), nullptr);
    ASSERT_TRUE(host->games().signedIn());
  }
  CsStageManager* stageController() { return world().findComponent<CsStageManager>(); }
  // The cast is unchecked, so it holds only while the host is built with the fake games service.
  plat::FakeSavedGames& cloud() { return static_cast<plat::FakeGamesService&>(host->games()).fakeSavedGames(); }
  std::string id() { return host->games().playerId(); }
  // An object that does not exist counts as inactive, so a false result does not prove that the
  // name was found.
  bool active(const std::string& name) {
    auto* o = find(name);
    return o && o->activeInHierarchy();
  }
  // The controller shows its busy overlay before it asks the manager, as Save() does.
  void busy() { find("adsloading")->setActive(true); }
  // The raw text is returned, so comparing two readings notices any change to the stored record,
  // even in fields a test does not name.
  std::optional<std::string> stored() { return host->store().getString("json"); }
  // A copy of `u` as another device would have saved it.
  void putCopy(const userInfo& u, std::chrono::milliseconds played) {
    cloud().put(id(), {played, "Saved game at 2024-01-05 23:00:00", userInfoToNrbf(u, "Assembly-CSharp")});
  }
  // A failed exchange must take the busy overlay down and open panelList[2], without also opening
  // panelList[0], the notice for a finished save.
  void expectFailureNotice() {
    EXPECT_FALSE(active("adsloading"));
    EXPECT_TRUE(active("panelList[2]"));
    EXPECT_FALSE(active("panelList[0]"));
  }
};

TEST_F(CloudSaveTest, UploadShowsTheSaveDoneNoticeAndStoresTheRecordAsItIsWhenTheOpenAnswers) {
  // This is 2^53 + 1, which a double cannot hold: an upload passing through floating point would
  // come back as 9007199254740992.
  field([](userInfo& u) { u.gold = 9007199254740993; });
  busy();
  manager().CloudSave();
  // Changed while the open is pending: still part of the upload.
  manager().user.stone = 321;
  frames(3);
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[0]"));
  EXPECT_FALSE(active("panelList[2]"));
  const auto copies = cloud().copies(id());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(std::regex_match(copies[0].description,
                               std::regex(R"(Saved game at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << copies[0].description;
  // The played time is the time of day of the save.
  EXPECT_GE(copies[0].playedTime, 0ms);
  EXPECT_LT(copies[0].playedTime, 24h + 1s);
  // Decoding the uploaded bytes and comparing the whole record covers every compared field, not
  // only the two checked by name below.
  const NrbfParse p = parseUserInfoNrbf(copies[0].bytes);
  ASSERT_TRUE(p.record) << p.error;
  EXPECT_EQ(*p.record, manager().user);
  EXPECT_EQ(p.record->stone, 321);
  EXPECT_EQ(p.record->gold, 9007199254740993);
}

TEST_F(CloudSaveTest, UploadFailingAtOpenOrCommitShowsTheFailureNoticeAndChangesNothing) {
  for (const SavedGameStep step : {SavedGameStep::Open, SavedGameStep::Commit}) {
    SCOPED_TRACE(step == SavedGameStep::Open ? "open" : "commit");
    field([](userInfo& u) { u.gold = 55; });
    // Saving first puts this round's record in the local store, so the later comparison has a
    // known text to start from.
    manager().SaveUserInfo();
    const userInfo before = manager().user;
    const auto storedBefore = stored();
    // The failure is scripted before the upload starts, so that step meets it. A commit failure
    // comes after a successful open and must still leave no copy behind.
    cloud().script(step, {SavedGameStatus::IoError});
    busy();
    manager().CloudSave();
    frames(3);
    expectFailureNotice();
    EXPECT_TRUE(cloud().copies(id()).empty());
    EXPECT_EQ(manager().user, before);
    EXPECT_EQ(stored(), storedBefore);
  }
}

TEST_F(CloudSaveTest, DownloadInTheStageOpensThePlanetFieldWithTheSavedRecord) {
  // The saved values differ from the live record, whose skin is 5, so finding them later proves
  // that they came from the copy.
  userInfo saved;
  saved.Id = "g-1";
  saved.gold = 777;
  saved.skin = 31;
  saved._stageCount = 12;
  saved.bossCount = 30;
  saved._Planet = 1;
  saved.tutorial = 4;
  saved.NowStage = "Stage";
  stage([](userInfo& u) { u.skin = 5; });
  // The copy is filed under the player's id, so it can be put only once the stage is entered and
  // the player signed in.
  putCopy(saved, 23h);
  stageController()->Load();
  EXPECT_TRUE(active("adsloading"));
  EXPECT_EQ(manager().sceneName, "Stage");
  // The scene change takes a varying number of frames, so the test waits for it, but for at most
  // 120, to fail rather than hang.
  for (int i = 0; i < 120 && world().sceneName() != "Game"; ++i) frames(1);
  ASSERT_EQ(world().sceneName(), "Game");
  frames(2);
  EXPECT_EQ(manager().user.gold, 777);
  EXPECT_EQ(manager().user.skin, 31);
  EXPECT_EQ(manager().user._stageCount, 12);
  // The manager's sceneName still says Stage although the world is now in Game, so the two must
  // not be taken for the same value.
  EXPECT_EQ(manager().sceneName, "Stage");
  // The local store holds the downloaded record (the field then names itself).
  const auto text = stored();
  ASSERT_TRUE(text);
  const UserInfoParse p = parseUserInfo(*text);
  ASSERT_TRUE(p.record);
  EXPECT_EQ(p.record->gold, 777);
  EXPECT_EQ(p.record->skin, 31);
  EXPECT_EQ(p.record->NowStage, "Game");
  // A successful download opens no notice; the player sees it by the change of scene.
  EXPECT_FALSE(active("panelList[0]"));
  EXPECT_FALSE(active("panelList[2]"));
}

// The downloaded record is in the local store the moment it is taken, before the
// field opens again and saves on its own: a game that ends in between keeps it. From
// either play scene.
class CloudDownloadTest : public CloudSaveTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CloudDownloadTest, TheDownloadIsStoredLocallyBeforeTheFieldReopens) {
  const std::string from = GetParam();
  userInfo saved;
  saved.Id = "g-1";
  saved.gold = 777;
  saved.stone = 42;
  saved.tutorial = 4;
  saved.bossCount = 30;
  saved._Planet = 1;
  saved.NowStage = from;
  if (from == "Game") {
    field([](userInfo& u) { u.gold = 5; });
  } else {
    stage([](userInfo& u) { u.gold = 5; });
  }
  putCopy(saved, 23h);
  const int scene = world().sceneId();
  if (from == "Game") {
    world().findComponent<CsGameManager>()->Load();
  } else {
    stageController()->Load();
  }
  for (int i = 0; i < 60 && manager().user.gold != 777; ++i) frames(1);
  ASSERT_EQ(manager().user.gold, 777);
  ASSERT_EQ(world().sceneId(), scene) << "still in the scene the load was asked from";
  const auto text = stored();
  ASSERT_TRUE(text);
  const UserInfoParse p = parseUserInfo(*text);
  ASSERT_TRUE(p.record);
  EXPECT_EQ(p.record->gold, 777);
  EXPECT_EQ(p.record->stone, 42);
  EXPECT_EQ(p.record->NowStage, from) << "as loaded, before the field names itself";
  // the field then opens with it
  for (int i = 0; i < 120 && world().sceneId() == scene; ++i) frames(1);
  EXPECT_EQ(world().sceneName(), "Game");
}

INSTANTIATE_TEST_SUITE_P(Scene, CloudDownloadTest, ::testing::Values("Game", "Stage"));

// The music switch comes with the loaded record: the field's track plays on across
// the reload, muted or not as the loaded record says, in both directions.
class CloudMusicTest : public CloudSaveTest, public ::testing::WithParamInterface<int> {};

// A bgm of 1 means muted and 0 means sounding. The live record starts with the opposite of the
// loaded one: for a loaded 0 it holds 1, so the track begins muted and must become audible.
TEST_P(CloudMusicTest, TheLoadedMusicSwitchHoldsForTheTrackPlayingOn) {
  const int loaded = GetParam();
  userInfo saved;
  saved.Id = "g-1";
  saved.tutorial = 4;
  saved.bgm = loaded;
  field([&](userInfo& u) { u.bgm = 1 - loaded; });
  ASSERT_EQ(manager().audioSource->mute, loaded == 0);
  putCopy(saved, 23h);
  // The field reloads into itself and the scene name stays the same, so only the scene id tells
  // that it has opened again.
  const int scene = world().sceneId();
  world().findComponent<CsGameManager>()->Load();
  // Waiting for the record alone catches the moment before the reload, where the switch must
  // already have reached the track.
  for (int i = 0; i < 60 && manager().user.bgm != loaded; ++i) frames(1);
  ASSERT_EQ(manager().user.bgm, loaded);
  EXPECT_EQ(manager().audioSource->mute, loaded != 0) << "at once";
  for (int i = 0; i < 120 && world().sceneId() == scene; ++i) frames(1);
  ASSERT_NE(world().sceneId(), scene);
  seconds(1.0f);
  EXPECT_EQ(manager().audioSource->mute, loaded != 0) << "after the field has opened again";
  // Muting silences the track without stopping it, so it counts as playing in both cases.
  EXPECT_TRUE(manager().audioSource->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Switch, CloudMusicTest, ::testing::Values(0, 1));

TEST_F(CloudSaveTest, DownloadFailingInTheStageShowsTheStagesFailureNotice) {
  for (const SavedGameStep step : {SavedGameStep::Open, SavedGameStep::Read}) {
    SCOPED_TRACE(step == SavedGameStep::Open ? "open" : "read");
    stage([](userInfo& u) { u.skin = 5; });
    userInfo saved;
    saved.skin = 99;
    // A good copy with another skin is in place, so the failure can come only from the scripted
    // step, and a skin of 99 would show that the copy got through.
    putCopy(saved, 1h);
    manager().SaveUserInfo();
    const auto storedBefore = stored();
    cloud().script(step, {SavedGameStatus::IoError});
    stageController()->Load();
    frames(3);
    EXPECT_EQ(world().sceneName(), "Stage");
    expectFailureNotice();
    EXPECT_EQ(manager().user.skin, 5);
    EXPECT_EQ(stored(), storedBefore);
    // The extra half second would reveal a scene change that was started in spite of the failure.
    frames(30);
    EXPECT_EQ(world().sceneName(), "Stage");
  }
}

TEST_F(CloudSaveTest, BytesThatHoldNoRecordFailAndKeepTheLiveRecord) {
  const std::vector<std::vector<uint8_t>> contents = {
      {},                                         // a saved game never written
      {0x7B, 0x22, 0x67, 0x6F, 0x6C, 0x64, 0x7D},  // some other program's text
      [] {
        auto b = userInfoToNrbf(userInfo{}, "L");
        // Half of a valid encoding begins correctly, so the parser has to notice the missing end
        // and not just a wrong start.
        b.resize(b.size() / 2);  // cut short
        return b;
      }(),
  };
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const auto& bytes = contents[i];
    SCOPED_TRACE(bytes.size());
    field([](userInfo& u) { u.gold = 1234; });
    manager().SaveUserInfo();
    const auto storedBefore = stored();
    // Each copy played longer than the last, so that the open keeps it.
    cloud().put(id(), {5h + std::chrono::hours(i), "d", bytes});
    // Capturing starts after the scene is set up, so only lines written from here on can satisfy
    // the check below.
    eng::LogCapture log;
    busy();
    manager().CloudLoad();
    frames(3);
    expectFailureNotice();
    EXPECT_EQ(manager().user.gold, 1234);
    EXPECT_EQ(stored(), storedBefore);
    bool logged = false;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and not for the word anywhere in the line.
    for (const auto& l : log.lines()) logged = logged || l.rfind("cloud: ", 0) == 0;
    EXPECT_TRUE(logged);
    frames(30);
    EXPECT_EQ(world().sceneName(), "Game");
  }
}

TEST_F(CloudSaveTest, WithNobodySignedInTheOverlayGoesAndTheFailureNoticeOpens) {
  field();
  // Entering the field has signed the player in, so a second sign-in, set to fail, is used to end
  // up signed out.
  host->gameSwitches()->setSignInResult(false);
  host->games().signIn({});
  frames(1);
  ASSERT_FALSE(host->games().signedIn());
  eng::LogCapture log;
  for (int load = 0; load < 2; ++load) {
    busy();
    if (load) {
      manager().CloudLoad();
    } else {
      manager().CloudSave();
    }
    // No frame runs in between: without a player the notice must open within the call itself.
    expectFailureNotice();
    // The notice is closed again so that the load round cannot pass on the panel left open by the
    // save round.
    find("panelList[2]")->setActive(false);
  }
  // Both requests are turned away before they reach the saved games service.
  EXPECT_EQ(cloud().calls(SavedGameStep::Open), 0);
  EXPECT_TRUE(log.contains("cloud: save asked for while nobody is signed in"));
  EXPECT_TRUE(log.contains("cloud: load asked for while nobody is signed in"));
}

TEST_F(CloudSaveTest, OfTwoConflictingCopiesTheOneSavedLaterInItsDayWins) {
  field();
  userInfo evening;
  evening.gold = 2300;
  userInfo morning;
  morning.gold = 900;
  // 23:00 on one device, 09:00 the next morning on another.
  putCopy(evening, 23h);
  // The winner is put first, so keeping simply the newest copy would give 900. The conflict goes
  // to the longer played time, and as that holds the time of day, 23 h beats 9 h.
  putCopy(morning, 9h);
  manager().CloudLoad();
  frames(10);
  EXPECT_EQ(manager().user.gold, 2300);
}

TEST_F(CloudSaveTest, AnswersAfterTheControllersSceneHasEndedReachNoController) {
  field();
  world().registerScene("Empty", [](eng::World&) {});
  manager().CloudSave();
  // The scene is left before any frame has run, while the upload's answer is still pending.
  world().loadScene("Empty");
  frames(3);
  ASSERT_FALSE(manager().csGame);
  // The upload itself went through; nobody was left to tell.
  EXPECT_EQ(cloud().copies(id()).size(), 1u);
  EXPECT_EQ(world().sceneName(), "Empty");
}

TEST_F(CloudSaveTest, ScriptsCallTheExchangeOnTheManagerByName) {
  field([](userInfo& u) { u.gold = 42; });
  EXPECT_TRUE(manager().invoke("CloudSave"));
  frames(3);
  EXPECT_TRUE(active("panelList[0]"));
  // Overwriting the live gold after the upload means that the 42 below can come only from the
  // cloud copy.
  manager().user.gold = 1;
  EXPECT_TRUE(manager().invoke("CloudLoad"));
  frames(3);
  EXPECT_EQ(manager().user.gold, 42);
}

}  // namespace
