// The ad buttons' sequence over both services, the reward of each ad type, late
// results after the asking scene has ended, and the three scenes' timer steps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tests/support/AdFixture.h"

namespace {

using adtest::AdFixture;
using adtest::StandIn;

// Follows an ad button from the press to the reward. adMobPlay tries the placement first, waits up
// to a second for it, then does the same with the bridge's rewarded video. The fixture's network
// decides which service fills and how a video ends, and the tests read the outcome from the
// StandIn's call record and the user record. The later part leaves the videos out and steps the
// scene timers directly.
class AdRewardsTest : public AdFixture {};

TEST_F(AdRewardsTest, ThePlacementIsAskedFirstAndAWatchedVideoGrantsTheBuff) {
  StandIn* c = enterStandIn();
  seconds(0.6f);
  ASSERT_TRUE(ads::placementReady(world()));
  c->adMobPlay(ads::kAdTouchPierce);
  EXPECT_TRUE(net().playing()) << "a ready placement plays in the same frame";
  EXPECT_TRUE(loadingShown(c));
  seconds(5.1f);
  ASSERT_EQ(c->calls->results.size(), 1u);
  EXPECT_EQ(c->calls->results[0], ads::ShowResult::Finished);
  EXPECT_FALSE(loadingShown(c));
  EXPECT_EQ(user().Ads1TIme, 300.0f);
  EXPECT_NE(host->store().getString("json")->find("\"Ads1TIme\":300"), std::string::npos);
  EXPECT_EQ(net().loadRequests(), 1) << "the rewarded video was never asked for";
}

TEST_F(AdRewardsTest, WithNeitherServiceReadyTheOverlayStaysAboutTwoSecondsAndNothingIsGranted) {
  StandIn* c = enterStandIn();
  net().setPlacementFill(plat::PlacementFill::None);
  net().setRewardedFill(plat::RewardedFill::NoFill);
  // Loading gets time to settle first, so the frames counted below are the waits of adMobPlay
  // alone.
  seconds(1.0f);
  const userInfo before = user();
  c->adMobPlay(ads::kAdAttackGold);
  int shownFrames = 0;
  // The cap of 600 frames ends the loop if the overlay never hides; the upper bound below then
  // fails instead of the test hanging.
  while (loadingShown(c) && shownFrames < 600) {
    frames(1);
    ++shownFrames;
  }
  // one second per service, counted in frame time, one frame of slack each
  EXPECT_GE(shownFrames, 119);
  // Two waits of 60 frames make 120. The bounds allow one frame less and three more.
  EXPECT_LE(shownFrames, 123);
  EXPECT_EQ(c->calls->fails, 1);
  EXPECT_EQ(c->calls->showFinished, 0);
  EXPECT_EQ(user().Ads2TIme, before.Ads2TIme);
}

TEST_F(AdRewardsTest, WithoutThePlacementTheBridgesVideoPlaysAfterASecond) {
  StandIn* c = enterStandIn([](userInfo& u) { u.stone = 40; });
  net().setPlacementFill(plat::PlacementFill::None);
  bridge().GM.bind(c);
  seconds(0.6f);
  c->adMobPlay(ads::kAdStones);
  // 0.9 seconds lie inside the one-second wait for the placement and 1.1 lie past it, so the two
  // checks enclose the moment of the switch to the bridge.
  seconds(0.9f);
  EXPECT_FALSE(net().playing());
  seconds(0.2f);
  EXPECT_TRUE(net().playing());
  frames(1);
  EXPECT_FALSE(loadingShown(c)) << "the bridge hides it when the video opens";
  seconds(5.0f);
  // 40 stones at the start and 100 from the reward.
  EXPECT_EQ(user().stone, 140);
  EXPECT_EQ(c->calls->showFinished, 1);
}

// One way for a video to end, the result the controller must receive for it, and whether stones
// follow. Close and skip both arrive as Skipped.
struct EndCase {
  const char* name;
  plat::VideoEnding ending;
  ads::ShowResult result;
  bool rewarded;
};

// a case's values in test listings, never its bytes
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name << (c.rewarded ? ", rewarded" : ", not rewarded"); }

class PlacementEnding : public AdRewardsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlacementEnding, OnlyAFinishedVideoRewardsAndTheOverlayHidesEitherWay) {
  StandIn* c = enterStandIn();
  seconds(0.6f);
  // The ending has to be chosen before the press, because a ready placement starts its video in
  // the same frame.
  net().setNextEnding(GetParam().ending);
  c->adMobPlay(ads::kAdStones);
  seconds(6.0f);
  ASSERT_EQ(c->calls->results.size(), 1u);
  EXPECT_EQ(c->calls->results[0], GetParam().result);
  EXPECT_FALSE(loadingShown(c));
  EXPECT_EQ(user().stone, GetParam().rewarded ? 100 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PlacementEnding,
    ::testing::Values(EndCase{"finish", plat::VideoEnding::Finish, ads::ShowResult::Finished, true},
                      EndCase{"close", plat::VideoEnding::Close, ads::ShowResult::Skipped, false},
                      EndCase{"skip", plat::VideoEnding::Skip, ads::ShowResult::Skipped, false},
                      EndCase{"fail", plat::VideoEnding::Fail, ads::ShowResult::Failed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdRewardsTest, ARewardArrivingAfterTheScenesEndTouchesNothing) {
  eng::LogCapture log;
  StandIn* c = enterStandIn();
  net().setPlacementFill(plat::PlacementFill::None);
  bridge().GM.bind(c);
  seconds(0.6f);
  auto calls = c->calls;
  c->adMobPlay(ads::kAdStones);
  // One second goes to the wait for the placement, so the video has run for about half a second
  // when the scene ends.
  seconds(1.5f);
  ASSERT_TRUE(net().playing());
  sceneChange();
  seconds(5.0f);
  EXPECT_FALSE(net().playing());
  EXPECT_EQ(calls->showFinished, 0);
  EXPECT_EQ(user().stone, 0);
  // The reward event itself still arrives and is logged; it is the controller's ShowFinished that
  // gets dropped, so the stones stay at 0.
  EXPECT_TRUE(log.contains("HandleRewardBasedVideoRewarded"));
  EXPECT_TRUE(log.contains("ShowFinished dropped: its scene has ended"));
}

TEST_F(AdRewardsTest, APlacementResultArrivingAfterTheScenesEndTouchesNothing) {
  StandIn* c = enterStandIn();
  seconds(0.6f);
  auto calls = c->calls;
  c->adMobPlay(ads::kAdTouchPierce);
  seconds(1.0f);
  sceneChange();
  seconds(5.0f);
  // No result at all may be recorded, not even a failed one: the callback finds its controller
  // gone.
  EXPECT_TRUE(calls->results.empty());
  EXPECT_EQ(user().Ads1TIme, 0.0f);
}

// The type granted, the stones held before, and the three values expected after it. Both buffs
// start at fixed values, 7 and 12, so an untouched one is easy to tell.
struct GrantCase {
  int32_t type;
  int64_t stoneBefore;
  float ads1, ads2;
  int64_t stone;
};

// Types 0 and 1 set one buff each, 2 adds 100 stones, and 3 and -1 change nothing. The last row
// starts 10 below the largest int64, where adding 100 would overflow, and expects the sum to stop
// at that maximum.
TEST(AdGrant, EachTypeGrantsItsRewardExactlyAndNoOther) {
  const GrantCase cases[] = {
      {0, 5, 300, 12, 5},
      {1, 5, 7, 300, 5},
      {2, 5, 7, 12, 105},
      {3, 5, 7, 12, 5},
      {-1, 5, 7, 12, 5},
      {2, std::numeric_limits<int64_t>::max() - 10, 7, 12, std::numeric_limits<int64_t>::max()},
  };
  for (const GrantCase& c : cases) {
    userInfo u;
    u.stone = c.stoneBefore;
    u.Ads1TIme = 7;  // a running buff is set to 300, not added to
    u.Ads2TIme = 12;
    ads::grantReward(u, c.type);
    EXPECT_EQ(u.Ads1TIme, c.ads1) << "type " << c.type;
    EXPECT_EQ(u.Ads2TIme, c.ads2) << "type " << c.type;
    EXPECT_EQ(u.stone, c.stone) << "type " << c.type;
  }
}

// --- timer steps ---

class TimerStepTest : public AdFixture {
 protected:
  void SetUp() override {
    AdFixture::SetUp();
    enterStandIn();
    auto* canvas = world().createObject("canvas");
    for (int i = 0; i < 2; ++i) {
      auto* b = world().createObject("AdsButtons", canvas);
      buttons.emplace_back(b->addComponent<eng::Button>());
      texts.emplace_back(world().createObject("label", b)->addComponent<eng::Text>());
    }
    for (int i = 0; i < 3; ++i) {
      auto* m = world().createObject("buffMarks", canvas);
      m->setActive(false);
      marks.emplace_back(m);
    }
    ui.AdsButtons = buttons;
    ui.AdsTexts = texts;
    ui.buffMarks = marks;
    ui.bossRoom = world().createObject("bossRoom")->addComponent<eng::Button>();
    ui.bossText = world().createObject("bossText")->addComponent<eng::Text>();
    ui.dButton = world().createObject("dButton")->addComponent<eng::Button>();
    ui.dtext = world().createObject("dtext")->addComponent<eng::Text>();
  }
  void fieldFrames(int n) {
    for (int i = 0; i < n; ++i) ads::admobCountField(world(), ui, kFrame);
  }
  bool marksShown(std::initializer_list<int> which) {
    for (int i : which)
      if (!marks[static_cast<size_t>(i)]->activeSelf()) return false;
    return true;
  }

  std::vector<eng::Ref<eng::Button>> buttons;
  std::vector<eng::Ref<eng::Text>> texts;
  std::vector<eng::Ref<eng::GameObject>> marks;
  ads::AdTimerUi ui;
};

TEST_F(TimerStepTest, ABuffCountsDownOnItsButtonAndReturnsToItsIdleLabel) {
  user().Ads1TIme = 300;
  fieldFrames(1);
  // One frame leaves about 299.98, which is shown rounded as 300. After 60 more frames about
  // 298.98 is left, shown as 299.
  EXPECT_EQ(texts[0]->text, "300 초");
  EXPECT_FALSE(buttons[0]->interactable);
  EXPECT_TRUE(marksShown({0, 1, 2})) << "the marks show whether or not a buff runs";
  EXPECT_EQ(texts[1]->text, "공격력7배 + 골드7배\n(5분)");
  EXPECT_TRUE(buttons[1]->interactable);
  fieldFrames(60);
  EXPECT_EQ(texts[0]->text, "299 초");
  // Less than one frame is left, so the step takes the value below 0 but still treats the buff as
  // running. The idle label and the enabled button come one frame later.
  user().Ads1TIme = 0.01f;
  fieldFrames(1);
  EXPECT_EQ(texts[0]->text, "0 초");
  EXPECT_FALSE(buttons[0]->interactable) << "disabled in the frame it is found above 0";
  EXPECT_LE(user().Ads1TIme, 0.0f);
  fieldFrames(1);
  EXPECT_EQ(texts[0]->text, "터치프레스 + 관통\n(5분)");
  EXPECT_TRUE(buttons[0]->interactable);
}

TEST_F(TimerStepTest, TheBossRoomShowsItsLockAndStaysShutOnceEveryBossIsBeaten) {
  // 29 and 30 stand on either side of the limit: the room opens again below 30 beaten bosses and
  // stays shut from 30 on, while the label is the same for both.
  const int32_t counts[] = {0, 29, 30, 31, 1000};
  for (int32_t count : counts) {
    user().bossCount = count;
    user().bossTime = 60;
    fieldFrames(1);
    EXPECT_EQ(ui.bossText->text, "60") << count;
    EXPECT_FALSE(ui.bossRoom->interactable);
    user().bossTime = 0.01f;
    fieldFrames(1);
    EXPECT_EQ(ui.bossText->text, "0") << "N0 of the value just below 0 (" << count << ")";
    fieldFrames(1);
    EXPECT_EQ(ui.bossText->text, "보스던전");
    EXPECT_EQ(ui.bossRoom->interactable, count < 30) << count;
  }
}

TEST_F(TimerStepTest, ThePlanetDungeonButtonWaitsOutTheStagesLock) {
  user().d2Time = 60;
  fieldFrames(1);
  EXPECT_EQ(ui.dtext->text, "60");
  EXPECT_FALSE(ui.dButton->interactable);
  // 1 + 1800 frames leave about 29.98 seconds, shown as 30. The next 1860 carry the lock about a
  // second past its end, so the idle label has had its frame.
  fieldFrames(60 * 30);
  EXPECT_EQ(ui.dtext->text, "30");
  fieldFrames(60 * 31);
  EXPECT_EQ(ui.dtext->text, "행성던전");
  EXPECT_TRUE(ui.dButton->interactable);
}

TEST_F(TimerStepTest, EveryRunningLockSavesOncePerFrameAndTheBuffsDoNot) {
  struct Case {
    float boss, ad, d1, d2;
    uint64_t saves;
  };
  const Case cases[] = {{0, 0, 0, 0, 0}, {5, 0, 0, 0, 1}, {5, 5, 0, 0, 2}, {5, 5, 5, 5, 4}, {0, 0, 0, -1, 0}};
  for (const Case& c : cases) {
    user().Ads1TIme = 100;
    user().Ads2TIme = 100;
    user().bossTime = c.boss;
    user().adTime = c.ad;
    user().d1Time = c.d1;
    user().d2Time = c.d2;
    uint64_t before = manager().saves();
    ads::admobCountField(world(), ui, kFrame);
    EXPECT_EQ(manager().saves() - before, c.saves) << "field";
    before = manager().saves();
    ads::admobCountStage(world(), ui, kFrame);
    EXPECT_EQ(manager().saves() - before, c.saves) << "stage";
    before = manager().saves();
    ads::admobCountBoss(world(), ui.buffMarks, kFrame);
    EXPECT_EQ(manager().saves() - before, c.saves) << "boss";
  }
}

TEST_F(TimerStepTest, TheStageShowsItsOwnDungeonLockAndTheBossDungeonOnlyCounts) {
  user().d1Time = 60;
  user().bossTime = 10;
  ads::admobCountStage(world(), ui, kFrame);
  EXPECT_EQ(ui.dtext->text, "60");
  EXPECT_FALSE(ui.dButton->interactable);
  EXPECT_EQ(ui.bossText->text, "") << "the stage shows no boss lock";
  user().d1Time = 0;
  ads::admobCountStage(world(), ui, kFrame);
  EXPECT_EQ(ui.dtext->text, "무한던전");
  EXPECT_TRUE(ui.dButton->interactable);

  user().Ads1TIme = 2;
  user().Ads2TIme = 0;
  const float boss = user().bossTime;
  for (auto& m : marks) m->setActive(false);
  const std::string label = texts[0]->text;
  ads::admobCountBoss(world(), ui.buffMarks, 0.5f);
  EXPECT_EQ(user().Ads1TIme, 1.5f);
  EXPECT_EQ(user().Ads2TIme, 0.0f);
  EXPECT_EQ(user().bossTime, boss - 0.5f);
  EXPECT_TRUE(marksShown({0}));
  EXPECT_FALSE(marks[1]->activeSelf()) << "only a running buff shows its marks here";
  EXPECT_EQ(texts[0]->text, label) << "no buff labels in the boss dungeon";
}

}  // namespace
