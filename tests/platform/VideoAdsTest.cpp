// The local video network: loads that take a moment, the placement's readiness, the
// overlay's countdown and close control, how each kind of ending reports, and that
// nothing arrives inside the call that caused it or from a network that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/MainThread.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "platform/LocalVideoAds.h"

namespace {

// Drives a LocalVideoAds network frame by frame in a small World and checks what it reports
// through rewarded events and placement results. The fixture writes the name of each rewarded
// event into one list; tests start loads or shows, then tick the world in steps of 1/60 s, which
// moves load and video time on and drains the main thread queue that the reports were posted to.
// Because of that queue, a check right after a call sees changed state but no report yet, so a
// test has to run a frame first. Loads take 0.5 s and videos 3 s here, and the waits are picked
// around those times.
constexpr float kFrame = 1.0f / 60.0f;

class VideoAdsTest : public ::testing::Test {
 protected:
  // The network starts on the engine's shared queue, the one that world ticks drain. A test that
  // needs another queue calls listenTo again.
  void SetUp() override {
    world = std::make_unique<eng::World>();
    settings.videoSeconds = 3.0f;
    settings.loadSeconds = 0.5f;
    listenTo(eng::mainThread());
  }
  // A fresh network posting to `queue`, its rewarded events written down.
  void listenTo(eng::MainThreadQueue& queue) {
    // The settings go in as a callback that reads the member, so a test can change `settings`
    // after SetUp and the network still follows it. The assignment also destroys the network held
    // before, if there is one.
    net = std::make_unique<plat::LocalVideoAds>(queue, [this] { return settings; }, plat::VideoOverlayLook{});
    plat::RewardedVideoEvents e;
    // Each handler appends its own name, so the list shows both which events came and in what
    // order. The captured pointer is to a string literal, which outlives the handlers.
    auto rec = [this](const char* n) { return [this, n] { events.emplace_back(n); }; };
    e.onLoaded = rec("loaded");
    e.onFailedToLoad = rec("failedToLoad");
    e.onOpened = rec("opened");
    e.onStarted = rec("started");
    e.onClosed = rec("closed");
    e.onRewarded = rec("rewarded");
    e.onLeftApplication = rec("left");
    net->rewarded().setEvents(std::move(e));
  }
  void TearDown() override {
    // The network goes first because its overlay objects live in the world, and it takes them out
    // as it goes.
    net.reset();
    world.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick(kFrame);
  }
  // Rounds to the nearest whole frame: 0.6 s becomes 36 frames, six more than the 30 that a load
  // of 0.5 s needs.
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Leaves a rewarded video ready and the event list empty, so that a test sees just what its own
  // show causes.
  void loadRewarded() {
    net->rewarded().loadAd({}, "unit");
    seconds(0.6f);
    events.clear();
  }
  // Passing true finds hidden objects as well. The overlay stays in the world, inactive, once a
  // video has ended, and tests still look at it then.
  eng::GameObject* overlay() { return world->find("adOverlay", true); }
  // Gives an empty text when there is no countdown object, so a comparison fails with a message
  // instead of following a null pointer.
  std::string countdown() {
    auto* o = world->find("adCountdown", true);
    return o ? o->getComponent<eng::Text>()->text : "";
  }

  plat::LocalVideoSettings settings;
  std::unique_ptr<eng::World> world;
  std::unique_ptr<plat::LocalVideoAds> net;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(VideoAdsTest, ALoadTakesItsMomentAndReportsOnALaterFrame) {
  plat::AdRequest req;
  req.testDevices = {"EMULATOR", "abc"};
  net->rewarded().loadAd(req, "unit-7");
  EXPECT_FALSE(net->rewarded().isLoaded());
  EXPECT_EQ(net->loadRequests(), 1);
  EXPECT_EQ(net->lastAdUnit(), "unit-7");
  EXPECT_EQ(net->lastRequest().testDevices, req.testDevices);
  // These 24 frames fall short of the 30 the load needs; the 12 further down bring the total to
  // 36.
  seconds(0.4f);
  EXPECT_TRUE(events.empty());
  seconds(0.2f);
  EXPECT_TRUE(net->rewarded().isLoaded());
  EXPECT_EQ(events, Events{"loaded"});
}

TEST_F(VideoAdsTest, FillModesDecideHowALoadEnds) {
  net->setRewardedFill(plat::RewardedFill::FailLoad);
  net->rewarded().loadAd({}, "unit");
  seconds(1.0f);
  EXPECT_EQ(events, Events{"failedToLoad"});
  EXPECT_FALSE(net->rewarded().isLoaded());

  events.clear();
  net->setRewardedFill(plat::RewardedFill::NoFill);
  net->rewarded().loadAd({}, "unit");
  seconds(3.0f);
  EXPECT_TRUE(events.empty()) << "no fill: the request waits";
  net->setRewardedFill(plat::RewardedFill::Fill);
  // Switching to Fill completes the waiting request at once, but its event is posted and needs the
  // next frame to arrive.
  EXPECT_TRUE(net->rewarded().isLoaded());
  frames(1);
  EXPECT_EQ(events, Events{"loaded"});
}

TEST_F(VideoAdsTest, SwitchedOffNothingIsEverReady) {
  settings.enabled = false;
  net->placement().initialize("game", false);
  net->rewarded().loadAd({}, "unit");
  seconds(2.0f);
  EXPECT_EQ(events, Events{"failedToLoad"});
  EXPECT_FALSE(net->rewarded().isLoaded());
  EXPECT_FALSE(net->placement().isReady("rewardedVideo"));
  // Asking for fill outright does not override the switch: with `enabled` false, both kinds stay
  // unready.
  net->setRewardedFill(plat::RewardedFill::Fill);
  net->setPlacementFill(plat::PlacementFill::Ready);
  EXPECT_FALSE(net->rewarded().isLoaded());
  EXPECT_FALSE(net->placement().isReady("rewardedVideo"));
}

TEST_F(VideoAdsTest, AWatchedVideoCountsDownOnTheOverlayAndRewardsAtItsEnd) {
  loadRewarded();
  net->rewarded().show();
  EXPECT_TRUE(events.empty()) << "events come on the frame thread, not inside show()";
  EXPECT_FALSE(net->rewarded().isLoaded()) << "a shown video is used up";
  ASSERT_NE(overlay(), nullptr);
  EXPECT_TRUE(overlay()->activeInHierarchy());
  EXPECT_EQ(overlay()->getComponent<eng::Canvas>()->sortingOrder, 1000);
  EXPECT_EQ(countdown(), "광고 3초");
  frames(1);
  EXPECT_EQ(events, (Events{"opened", "started"}));
  // With the frame before, 91 frames have run: about 1.52 s played and 1.48 s left, which the
  // countdown rounds up to 2. The 96 frames after that make 187, past the 180 of a 3 s video.
  seconds(1.5f);
  EXPECT_EQ(countdown(), "광고 2초");
  EXPECT_EQ(events.size(), 2u);
  seconds(1.6f);
  EXPECT_EQ(events, (Events{"opened", "started", "rewarded", "closed"}));
  EXPECT_FALSE(overlay()->activeInHierarchy());
  EXPECT_FALSE(net->playing());
}

TEST_F(VideoAdsTest, TheCloseControlEndsTheVideoWithoutReward) {
  loadRewarded();
  net->rewarded().show();
  seconds(1.0f);
  auto* close = world->find("adCloseButton", false);
  ASSERT_NE(close, nullptr);
  // The overlay hides inside the click itself, while the closed event waits for a frame. The 4 s
  // that follow outlast the whole video, so a reward given late would show up in the list.
  close->getComponent<eng::Button>()->click();
  EXPECT_FALSE(overlay()->activeInHierarchy());
  seconds(4.0f);
  EXPECT_EQ(events, (Events{"opened", "started", "closed"}));
}

TEST_F(VideoAdsTest, TheOverlaySurvivesASceneChangeAndTakesTouchesAboveTheGame) {
  world->registerScene("a", [](eng::World& w) {
    auto* c = w.createObject("gameCanvas");
    c->addComponent<eng::Canvas>()->sortingOrder = 0;
    c->addComponent<eng::RectTransform>()->size = {1280, 720};
    auto* b = w.createObject("gameButton", c);
    b->addComponent<eng::RectTransform>()->size = {1280, 720};
    b->addComponent<eng::Button>();
  });
  world->loadScene("a");
  loadRewarded();
  net->rewarded().show();
  world->loadScene("a");
  ASSERT_NE(overlay(), nullptr);
  EXPECT_TRUE(overlay()->activeInHierarchy());
  // The game button covers this point too, as the last check shows, so getting adDim here means
  // the overlay's sorting order of 1000 wins over the game canvas at 0.
  EXPECT_EQ(world->uiHit({0, 0})->name, "adDim");
  EXPECT_EQ(world->uiHit({548, 318})->name, "adCloseButton");
  seconds(3.2f);
  EXPECT_EQ(events.back(), "closed");
  EXPECT_EQ(world->uiHit({0, 0})->name, "gameButton");
}

// One row describes an ending for both kinds of video, because the rewarded side tells it as a
// list of events and the placement side as a single result.
struct EndingCase {
  plat::VideoEnding ending;
  Events rewarded;               // events of a rewarded video ended this way
  plat::ShowResult placement;    // what the placement reports
};

// a case's values in test listings, never its bytes
void PrintTo(const EndingCase& c, std::ostream* os) {
  static const char* const kEndings[] = {"watch", "finish", "close", "skip", "fail"};
  const auto i = static_cast<size_t>(c.ending);
  *os << (i < std::size(kEndings) ? kEndings[i] : "?") << ":";
  for (const auto& e : c.rewarded) *os << " " << e;
}

class VideoEndingTest : public VideoAdsTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(VideoEndingTest, ScriptedEndingsReportAsTheViewerWould) {
  const EndingCase& c = GetParam();
  loadRewarded();
  net->setNextEnding(c.ending);
  net->rewarded().show();
  seconds(4.0f);
  EXPECT_EQ(events, c.rewarded);
  EXPECT_FALSE(net->playing());

  net->placement().initialize("game", false);
  seconds(0.6f);
  ASSERT_TRUE(net->placement().isReady("rewardedVideo"));
  std::vector<plat::ShowResult> results;
  net->setNextEnding(c.ending);
  // The callback holds `results` by reference, so the video must end before the test does; 4 s is
  // enough for that. The size check afterwards catches a result reported twice.
  net->placement().show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  EXPECT_TRUE(results.empty());
  seconds(4.0f);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], c.placement);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, VideoEndingTest,
    ::testing::Values(
        EndingCase{plat::VideoEnding::Watch, {"opened", "started", "rewarded", "closed"}, plat::ShowResult::Finished},
        EndingCase{plat::VideoEnding::Finish, {"opened", "started", "rewarded", "closed"}, plat::ShowResult::Finished},
        EndingCase{plat::VideoEnding::Close, {"opened", "started", "closed"}, plat::ShowResult::Skipped},
        EndingCase{plat::VideoEnding::Skip, {"opened", "started", "closed"}, plat::ShowResult::Skipped},
        EndingCase{plat::VideoEnding::Fail, {"closed"}, plat::ShowResult::Failed}));

TEST_F(VideoAdsTest, APlacementIsReadyAfterItsLoadNotWhilePlayingAndReloadsAfterAShow) {
  EXPECT_FALSE(net->placement().isReady("rewardedVideo")) << "not before the service starts";
  net->placement().initialize("game-9", false);
  EXPECT_EQ(net->gameId(), "game-9");
  EXPECT_FALSE(net->placement().isReady("rewardedVideo"));
  seconds(0.6f);
  EXPECT_TRUE(net->placement().isReady("rewardedVideo"));
  EXPECT_FALSE(net->placement().isReady(""));
  std::vector<plat::ShowResult> results;
  net->placement().show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  EXPECT_FALSE(net->placement().isReady("rewardedVideo"));
  // a second show while one plays fails rather than stacking videos
  net->placement().show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  frames(1);
  // The refused show answers first, while the first video plays on. That video's own result is
  // appended later, which is why the next check looks at the back of the list.
  EXPECT_EQ(results, std::vector<plat::ShowResult>{plat::ShowResult::Failed});
  seconds(3.1f);
  EXPECT_EQ(results.back(), plat::ShowResult::Finished);
  // The video ended near frame 180 of the 187 run since the show, so the reload has had roughly
  // 0.1 s of its 0.5 s.
  EXPECT_FALSE(net->placement().isReady("rewardedVideo")) << "the next video loads first";
  seconds(0.6f);
  EXPECT_TRUE(net->placement().isReady("rewardedVideo"));
  net->setPlacementFill(plat::PlacementFill::None);
  EXPECT_FALSE(net->placement().isReady("rewardedVideo"));
}

TEST_F(VideoAdsTest, ShowingWithoutAVideoDoesNothingAndAnUnreadyPlacementFails) {
  // The two kinds differ when there is nothing to show: the rewarded side stays silent, while the
  // placement answers its caller with Failed on the next frame.
  net->rewarded().show();
  frames(2);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(net->playing());
  std::vector<plat::ShowResult> results;
  net->placement().show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  frames(1);
  EXPECT_EQ(results, std::vector<plat::ShowResult>{plat::ShowResult::Failed});
}

TEST_F(VideoAdsTest, LeavingTheGameDuringAVideoIsReportedOnce) {
  loadRewarded();
  net->rewarded().show();
  frames(1);
  world->setPaused(true);
  world->setPaused(false);
  // The second pause falls within the same video and adds no further event.
  world->setPaused(true);
  frames(1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "left"), 1);
}

TEST_F(VideoAdsTest, EventsAndResultsGoToTheQueueTheNetworkWasGiven) {
  eng::MainThreadQueue own;
  // Replaces the fixture's network with one that posts to `own`. World ticks still move its load
  // on, but the reports wait in `own` until it is drained by hand.
  listenTo(own);
  net->rewarded().loadAd({}, "unit");
  std::vector<plat::ShowResult> results;
  net->placement().show("rewardedVideo", [&](plat::ShowResult r) { results.push_back(r); });
  seconds(0.6f);
  EXPECT_TRUE(events.empty()) << "the world drained a queue that is not the network's";
  EXPECT_TRUE(results.empty());
  own.drain();
  EXPECT_EQ(events, Events{"loaded"});
  EXPECT_EQ(results, std::vector<plat::ShowResult>{plat::ShowResult::Failed});
  net.reset();  // the network goes before its queue
}

TEST_F(VideoAdsTest, ResultsOfANetworkThatIsGoneAreDropped) {
  loadRewarded();
  net->placement().initialize("game", false);
  seconds(0.6f);
  bool called = false;
  net->rewarded().show();
  net->placement().show("rewardedVideo", [&](plat::ShowResult) { called = true; });
  // No frame has run since the two shows, so nothing has been delivered yet, and the shared queue
  // outlives the network. The frames below drain that queue, and anything still in it must not
  // reach the handlers.
  net.reset();
  EXPECT_EQ(world->find("adOverlay", true), nullptr) << "the overlay goes with its network";
  frames(2);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(called);
}

}  // namespace
