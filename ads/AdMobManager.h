// The ad bridge: created with the splash scene beside the manager and kept for the
// whole run. It starts both video services, keeps a rewarded video loaded, shows it
// for a controller and runs that controller's reward callback, and runs the
// scene-change completion step for the live play-scene controller.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "ads/ControllerLink.h"
#include "engine/GameObject.h"
#include "platform/VideoAds.h"

class AdMobManager : public eng::Component {
 public:
  using Handler = std::function<void()>;

  // The live controller of each play scene (planet field, stage, boss dungeon),
  // registered when its scene starts; each reads as empty once that scene has ended.
  ads::ControllerLink<ads::AdController> GM;
  ads::ControllerLink<ads::AdController> SM;
  ads::ControllerLink<ads::BossAdController> BM;
  std::string appId;
  // Runs when the video now showing grants its reward.
  Handler rewardedAdHandler;
  std::string rewarded_Ad;
  plat::RewardedVideoService* rewardedAd = nullptr;
  // Game id of the placement-based service and the devices every request names.
  std::string placementGameId;
  std::vector<std::string> testDevices;

  AdMobManager();
  void awake() override;
  // Initialisation, once per run.
  void start() override;

  void StartReward();
  void RequestRewardedAd();
  [[nodiscard]] bool RewardedAdIsLoad() const;
  void ShowRewardedAd(Handler h);
  void loadingfalse();
  void Reward_complete();
  void showInterstitialAd();
  void complete();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad();
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoLeftApplication();

  // The one live bridge, or null.
  [[nodiscard]] static AdMobManager* live();
  // The bridge of the game of `w`, or null.
  [[nodiscard]] static AdMobManager* of(eng::World& w) noexcept;
};

namespace ads {
// The bridge object of a new run, made with the splash scene; it registers itself
// with the manager (`adMob`) and survives every scene change.
AdMobManager* createAdMobManager(eng::World& w);
}  // namespace ads
