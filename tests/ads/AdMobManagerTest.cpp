// The ad bridge: one per run beside the manager, its start-up request, the rewarded
// video's events in their order with their log lines, the stored reward callback,
// and the completion step for each live controller and for none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Services.h"
#include "engine/Log.h"
#include "tests/support/AdFixture.h"

namespace {

using adtest::AdFixture;
using adtest::StandIn;

// Drives the ad bridge through a simulated ad network and checks what it leaves behind: log lines,
// load requests, overlay state, saves and record fields. Each test enters a scene with a StandIn
// controller, binds it to the bridge's GM, SM or BM link where the case needs one, then lets frame
// time pass. A load needs up to 0.6 seconds and a video about 5, and the waits in the tests are
// built around those two spans.
class AdBridgeTest : public AdFixture {
 protected:
  // The bridge's own lines, in order.
  std::vector<std::string> bridgeLines(size_t from = 0) const {
    std::vector<std::string> out;
    const auto& lines = log.lines();
    // Starting at `from` lets a test take the log size as a mark and see only the lines written
    // after it. rfind with position 0 matches at the start of the line only, so "Handle" further
    // in does not count.
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind("Handle", 0) == 0 || lines[i] == "RequestRewardedAd") out.push_back(lines[i]);
    return out;
  }
  eng::LogCapture log;
};

using Lines = std::vector<std::string>;

// Only a component that offers every call of its link can be registered there.
class NoController : public eng::Component {};
static_assert(std::is_assignable_v<ads::ControllerLink<ads::AdController>&, StandIn*>);
static_assert(std::is_assignable_v<ads::ControllerLink<ads::BossAdController>&, StandIn*>);
static_assert(!std::is_assignable_v<ads::ControllerLink<ads::AdController>&, NoController*>);
// A plain Component pointer is refused as well: the link checks the static type, so a controller
// must be passed as its own class.
static_assert(!std::is_assignable_v<ads::ControllerLink<ads::BossAdController>&, eng::Component*>);

TEST_F(AdBridgeTest, StartsOnceWithTheManagerRequestsAVideoAndSurvivesSceneChanges) {
  enterStandIn();
  AdMobManager* b = AdMobManager::live();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(manager().adMob.get(), b);
  EXPECT_EQ(b->gameObject()->sceneId(), 0) << "kept across scenes";
  const GameSettings& s = services().settings;
  EXPECT_EQ(net().appId(), s.adAppId);
  EXPECT_EQ(net().gameId(), s.placementGameId);
  EXPECT_EQ(net().lastAdUnit(), s.rewardedAdUnit);
  ASSERT_EQ(net().lastRequest().testDevices.size(), 8u);
  EXPECT_EQ(net().lastRequest().testDevices[0], "EMULATOR");
  seconds(0.6f);
  EXPECT_EQ(bridgeLines(), (Lines{"RequestRewardedAd", "HandleRewardBasedVideoLoaded"}));
  EXPECT_TRUE(b->RewardedAdIsLoad());
  // Two changes, so that a bridge rebuilt or a request repeated on entering a scene would show up
  // as another pointer or a second load.
  sceneChange();
  sceneChange();
  EXPECT_EQ(AdMobManager::live(), b);
  EXPECT_EQ(net().loadRequests(), 1);
}

TEST_F(AdBridgeTest, AWatchedVideoRunsTheCallbackThroughTheRewardEventThenLoadsTheNext) {
  StandIn* c = enterStandIn();
  // The link is emptied before the bind, so the test does not depend on what entering the scene
  // may have left in it.
  bridge().GM = nullptr;
  bridge().GM.bind(c);
  seconds(0.6f);
  const size_t mark = log.lines().size();
  c->adsloading->setActive(true);
  int rewards = 0;
  bridge().ShowRewardedAd([&] { ++rewards; });
  frames(1);
  EXPECT_FALSE(loadingShown(c)) << "opening the video hides the loading overlay";
  // One frame and 4.9 seconds stop just short of the video's end, and the next 0.2 seconds cross
  // it. The pair pins the reward to the end of the video, not to its opening.
  seconds(4.9f);
  EXPECT_EQ(rewards, 0);
  seconds(0.2f);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(bridgeLines(mark), (Lines{"HandleRewardBasedVideoOpened", "HandleRewardBasedVideoStarted",
                                  "HandleRewardBasedVideoRewarded", "HandleRewardBasedVideoClosed",
                                  "RequestRewardedAd"}));
  // The first request came at start-up, the second from the close event; the new video is ready
  // only after its own loading time.
  EXPECT_EQ(net().loadRequests(), 2);
  seconds(0.6f);
  EXPECT_TRUE(bridge().RewardedAdIsLoad());
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdBridgeTest, ClosingEarlyGrantsNothingHidesTheOverlayAndLoadsTheNext) {
  StandIn* c = enterStandIn();
  bridge().GM.bind(c);
  seconds(0.6f);
  c->adsloading->setActive(true);
  int rewards = 0;
  bridge().ShowRewardedAd([&] { ++rewards; });
  seconds(2.0f);
  // Opening the video has already hidden the overlay once. It is shown again here so that the
  // check below can only be met by the close event.
  c->adsloading->setActive(true);
  world().find("adCloseButton")->getComponent<eng::Button>()->click();
  frames(1);
  EXPECT_FALSE(loadingShown(c));
  // Long enough to pass the moment the video would have ended by itself, so a late reward would be
  // caught, and for the next video to load.
  seconds(6.0f);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(net().loadRequests(), 2);
  EXPECT_TRUE(bridge().RewardedAdIsLoad());
}

TEST_F(AdBridgeTest, ASecondShowReplacesTheStoredCallback) {
  enterStandIn();
  seconds(0.6f);
  int first = 0, second = 0;
  bridge().ShowRewardedAd([&] { ++first; });
  frames(10);
  // The second call comes while the first video is still playing. There is one slot for the
  // callback, so the video's single reward goes to the later caller.
  bridge().ShowRewardedAd([&] { ++second; });
  seconds(6.0f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(AdBridgeTest, AFailedLoadHidesTheOverlaysAndIsNeverRetried) {
  net().setRewardedFill(plat::RewardedFill::FailLoad);
  StandIn* c = enterStandIn();
  bridge().GM.bind(c);
  c->adsloading->setActive(true);
  seconds(1.0f);
  EXPECT_FALSE(loadingShown(c));
  EXPECT_EQ(bridgeLines(), (Lines{"RequestRewardedAd", "HandleRewardBasedVideoFailedToLoad"}));
  // Ten more seconds with the count still at 1 show that no timer asks again after the failure.
  seconds(10.0f);
  EXPECT_EQ(net().loadRequests(), 1);
  EXPECT_FALSE(bridge().RewardedAdIsLoad());
}

TEST_F(AdBridgeTest, LoadingfalseHidesFieldAndStageButNeverTheBossOverlay) {
  StandIn* c = enterStandIn();
  eng::GameObject* stage = world().createObject("stageLoading");
  eng::GameObject* boss = world().createObject("bossLoading");
  auto* s = world().createObject("stage")->addComponent<StandIn>();
  auto* bm = world().createObject("boss")->addComponent<StandIn>();
  s->adsloading = stage;
  bm->adsloading = boss;
  bridge().GM.bind(c);
  bridge().SM.bind(s);
  bridge().BM.bind(bm);
  c->adsloading->setActive(true);
  bridge().loadingfalse();
  EXPECT_FALSE(c->adsloading->activeSelf());
  EXPECT_FALSE(stage->activeSelf());
  EXPECT_TRUE(boss->activeSelf());
}

// d1 is the arrival flag set before the step, and admobRuns is how often the controller's admob
// call must then have run.
struct FieldCase {
  int32_t d1;
  int admobRuns;
};

// a case's values in test listings, never its bytes
void PrintTo(const FieldCase& c, std::ostream* os) { *os << "d1 " << c.d1 << ", admob runs " << c.admobRuns; }

class CompleteOnTheField : public AdBridgeTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(CompleteOnTheField, HidesTheOverlayRunsAdmobOnlyOnArrivalSetsTheLockAndSaves) {
  StandIn* c = enterStandIn();
  bridge().GM = nullptr;
  bridge().GM.bind(c);
  manager()._d1 = GetParam().d1;
  c->adsloading->setActive(true);
  // The count is taken just before the step, so the saves made while entering the scene stay out
  // of the comparison.
  const uint64_t saves = manager().saves();
  bridge().showInterstitialAd();
  EXPECT_FALSE(loadingShown(c));
  EXPECT_EQ(c->calls->admob, GetParam().admobRuns);
  EXPECT_EQ(manager()._d1, 0);
  EXPECT_EQ(user().adTime, 60.0f);
  EXPECT_EQ(manager().saves(), saves + 1);
  // The stored text is read as well as the live record, which proves that adTime was set before
  // the save and not after it.
  EXPECT_NE(host->store().getString("json")->find("\"adTime\":60"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Arrival, CompleteOnTheField, ::testing::Values(FieldCase{0, 0}, FieldCase{1, 1}));

TEST_F(AdBridgeTest, CompleteInTheStageClearsItsArrivalFlagAndStartsPlay) {
  StandIn* c = enterStandIn();
  bridge().SM.bind(c);
  manager()._d2 = 1;
  c->adsloading->setActive(true);
  bridge().complete();
  EXPECT_EQ(manager()._d2, 0);
  EXPECT_EQ(c->calls->admob, 1);
  EXPECT_FALSE(loadingShown(c));
  EXPECT_EQ(user().adTime, 60.0f);
}

TEST_F(AdBridgeTest, CompleteInTheBossDungeonStartsTheReturnWithNoOtherControllerLive) {
  StandIn* c = enterStandIn();
  bridge().BM.bind(c);
  bridge().complete();
  EXPECT_EQ(c->calls->ad, 1);
  EXPECT_EQ(c->calls->admob, 0);
  EXPECT_EQ(user().adTime, 60.0f);
}

TEST_F(AdBridgeTest, CompleteWithNoLiveControllerOnlySaves) {
  // -0.25 is a value the step never writes, so finding it again shows that the lock was left
  // alone; with a live controller it would be 60.
  enterStandIn([](userInfo& u) { u.adTime = -0.25f; });
  const uint64_t saves = manager().saves();
  bridge().complete();
  EXPECT_EQ(user().adTime, -0.25f);
  EXPECT_EQ(manager().saves(), saves + 1);
}

TEST_F(AdBridgeTest, AControllerOfAnEndedSceneIsNeverTouched) {
  StandIn* c = enterStandIn([](userInfo& u) { u.adTime = -1.0f; });
  // The call counts are held apart from the component, so they can still be read once the scene
  // change has ended it.
  auto calls = c->calls;
  bridge().GM.bind(c);
  bridge().SM.bind(c);
  bridge().BM.bind(c);
  manager()._d1 = 1;
  manager()._d2 = 1;
  sceneChange();
  EXPECT_FALSE(bridge().GM);
  EXPECT_FALSE(bridge().SM);
  EXPECT_FALSE(bridge().BM);
  bridge().complete();
  bridge().loadingfalse();
  EXPECT_EQ(calls->admob, 0);
  EXPECT_EQ(calls->ad, 0);
  // The flags stay at 1 because only the step for a live controller clears them; a link to an
  // ended scene counts as no controller.
  EXPECT_EQ(manager()._d1, 1);
  EXPECT_EQ(manager()._d2, 1);
  EXPECT_EQ(user().adTime, -1.0f);
}

}  // namespace
