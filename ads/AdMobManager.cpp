// The ad bridge: service start-up, the rewarded video's load-show-reward cycle with
// its seven logged events, and the scene-change completion step.
#include "ads/AdMobManager.h"

#include "engine/WorldLink.h"

#include "ads/AdRewards.h"
#include "ads/AdServices.h"
#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {
// The one bridge of the run.
// the bridge of the running game; each game has its own
eng::WorldLink<AdMobManager> g_bridge;

// Every load request names these devices; the first is the emulator.
const char* const kTestDevices[] = {
    "EMULATOR",
    "3F1A9C2E7B5D4086A1C3E5F7092B4D6E",
    "8C04E2A6F1B39D7E5A2C4E6F8091B3D5",
    "B7D35F1E9A2C4E6082B4D6F8A1C3E5F7",
    "52E8A0C4F6B1D3E5F7092A4C6E8B0D2F",
    "E19B7D5F3A1C2E4F6081A3C5E7F9B2D4",
    "6A2C4E8F0B1D3F5A7C9E1B3D5F7A9C0E",
    "D40F2B6E8A1C3E5F7B9D0A2C4E6F8B1D",
};
}  // namespace

// Binds four methods under their own names for callers that hold only a string; each lambda
// ignores the string argument it is handed. The lambdas capture this, so the bindings are good
// only as long as the component. The device list is copied here, and each load request copies it
// again.
AdMobManager::AdMobManager() {
  testDevices.assign(std::begin(kTestDevices), std::end(kTestDevices));
  bindOp("showInterstitialAd", [this](std::string_view) { showInterstitialAd(); });
  bindOp("complete", [this](std::string_view) { complete(); });
  bindOp("loadingfalse", [this](std::string_view) { loadingfalse(); });
  bindOp("RequestRewardedAd", [this](std::string_view) { RequestRewardedAd(); });
}

AdMobManager* AdMobManager::live() { return g_bridge.get(); }

AdMobManager* AdMobManager::of(eng::World& w) noexcept { return g_bridge.of(w); }

void AdMobManager::awake() {
  // One bridge per run: a later one (a second splash) removes itself.
  if (AdMobManager* other = g_bridge.of(world()); other && other != this) {
    world().destroy(gameObject());
    return;
  }
  g_bridge.set(world(), this);
  world().dontDestroyOnLoad(gameObject());
  if (Manager* m = Manager::of(world())) m->adMob = this;
}

void AdMobManager::start() {
  const GameSettings& s = services(world()).settings;
  if (appId.empty()) appId = s.adAppId;
  if (rewarded_Ad.empty()) rewarded_Ad = s.rewardedAdUnit;
  if (placementGameId.empty()) placementGameId = s.placementGameId;
  // a manager made after the bridge still gets its link
  if (Manager* m = Manager::of(world()); m && !m->adMob) m->adMob = this;
  if (auto* r = ads::adServices(world()).rewarded) r->initialize(appId);
  if (auto* p = ads::adServices(world()).placement) p->initialize(placementGameId, false);
  StartReward();
  RequestRewardedAd();
}

void AdMobManager::StartReward() {
  rewardedAd = ads::adServices(world()).rewarded;
  if (!rewardedAd) return;
  eng::Ref<AdMobManager> self(this);
  // events may arrive after the bridge is gone (a game torn down): then they are dropped
  auto on = [self](void (AdMobManager::*handler)()) {
    return [self, handler] {
      if (AdMobManager* b = self.get()) (b->*handler)();
    };
  };
  plat::RewardedVideoEvents e;
  e.onLoaded = on(&AdMobManager::HandleRewardBasedVideoLoaded);
  e.onFailedToLoad = on(&AdMobManager::HandleRewardBasedVideoFailedToLoad);
  e.onOpened = on(&AdMobManager::HandleRewardBasedVideoOpened);
  e.onStarted = on(&AdMobManager::HandleRewardBasedVideoStarted);
  e.onClosed = on(&AdMobManager::HandleRewardBasedVideoClosed);
  e.onRewarded = on(&AdMobManager::HandleRewardBasedVideoRewarded);
  e.onLeftApplication = on(&AdMobManager::HandleRewardBasedVideoLeftApplication);
  rewardedAd->setEvents(std::move(e));
}

void AdMobManager::RequestRewardedAd() {
  if (rewardedAd) {
    plat::AdRequest request;
    request.testDevices = testDevices;
    rewardedAd->loadAd(request, rewarded_Ad);
  }
  // Logged whether or not a service took the request, so the line counts calls and not loads.
  eng::log("RequestRewardedAd");
}

bool AdMobManager::RewardedAdIsLoad() const { return rewardedAd && rewardedAd->isLoaded(); }

// The handler is stored before show(), so a reward that comes at any moment after that finds the
// new one. It is not cleared once it has run; the next call overwrites it.
void AdMobManager::ShowRewardedAd(Handler h) {
  rewardedAdHandler = std::move(h);
  if (rewardedAd) rewardedAd->show();
}

// Either link may be empty, so both are tried. The boss controller's interface has no overlay
// call, which is why BM is left out.
void AdMobManager::loadingfalse() {
  if (ads::AdController* c = GM.get()) c->setAdLoading(false);
  if (ads::AdController* c = SM.get()) c->setAdLoading(false);
}

void AdMobManager::Reward_complete() {
  loadingfalse();
  // the handler may start another video and so replace itself
  Handler h = rewardedAdHandler;
  if (h) h();
}

// Asks no service for a video: the caller gets the completion step at once.
void AdMobManager::showInterstitialAd() { complete(); }

void AdMobManager::complete() {
  Manager* m = Manager::of(world());
  if (ads::AdController* c = GM.get()) {
    c->setAdLoading(false);
    if (m && m->_d1 == 1) {
      m->_d1 = 0;
      c->admob();
    }
    if (m) m->user.adTime = ads::kLockSeconds;
  }
  if (ads::AdController* c = SM.get()) {
    if (m && m->_d2 == 1) m->_d2 = 0;
    if (m) m->user.adTime = ads::kLockSeconds;
    c->setAdLoading(false);
    c->admob();
  }
  if (ads::BossAdController* c = BM.get()) {
    c->Ad();
    if (m) m->user.adTime = ads::kLockSeconds;
  }
  if (m) m->SaveUserInfo();
}

void AdMobManager::HandleRewardBasedVideoLoaded() { eng::log("HandleRewardBasedVideoLoaded"); }

void AdMobManager::HandleRewardBasedVideoFailedToLoad() {
  eng::log("HandleRewardBasedVideoFailedToLoad");
  // A failed load hides the overlay so that it does not stay up waiting for a video. No new
  // request is made from here.
  loadingfalse();
}

void AdMobManager::HandleRewardBasedVideoOpened() {
  eng::log("HandleRewardBasedVideoOpened");
  loadingfalse();
}

void AdMobManager::HandleRewardBasedVideoStarted() {
  eng::log("HandleRewardBasedVideoStarted");
  loadingfalse();
}

void AdMobManager::HandleRewardBasedVideoClosed() {
  eng::log("HandleRewardBasedVideoClosed");
  // The next video is requested as soon as this one closes, so that one can be ready by the next
  // ShowRewardedAd().
  RequestRewardedAd();
  loadingfalse();
}

void AdMobManager::HandleRewardBasedVideoRewarded() {
  eng::log("HandleRewardBasedVideoRewarded");
  // Only this event runs the stored handler; a video that is closed without it pays nothing.
  Reward_complete();
}

void AdMobManager::HandleRewardBasedVideoLeftApplication() {
  eng::log("HandleRewardBasedVideoLeftApplication");
  loadingfalse();
}

namespace ads {
AdMobManager* createAdMobManager(eng::World& w) {
  eng::GameObject* o = w.createObject("AdMobManager");
  auto* a = o->addComponent<AdMobManager>();
  const GameSettings& s = services(w).settings;
  a->appId = s.adAppId;
  a->rewarded_Ad = s.rewardedAdUnit;
  a->placementGameId = s.placementGameId;
  return a;
}
}  // namespace ads
