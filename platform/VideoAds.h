// Video ad services: the rewarded-video service (load, show, seven events) and the
// placement-based service (ready, show with a result), as interfaces a phone port
// swaps. The local ones, which play a few-second full-screen overlay, are
// LocalVideoAds; NullRewardedVideo and NullPlacementVideo never have a video.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// What every load request carries.
struct AdRequest {
  std::vector<std::string> testDevices;
};

// The seven events of a rewarded video, in the order the ad networks name them:
// finished loading, loading failed, opened full screen, playback started, closed,
// the viewer earned the reward, the viewer left the application from the ad.
struct RewardedVideoEvents {
  std::function<void()> onLoaded;
  std::function<void()> onFailedToLoad;
  std::function<void()> onOpened;
  std::function<void()> onStarted;
  std::function<void()> onClosed;
  std::function<void()> onRewarded;
  std::function<void()> onLeftApplication;
};

// A rewarded-video service with one shared video slot. Events are delivered on the
// frame thread, never inside the call that caused them.
class RewardedVideoService {
 public:
  virtual ~RewardedVideoService() = default;
  // The network's start-up with the application id.
  virtual void initialize(std::string_view appId) = 0;
  // Replaces the handlers of the seven events.
  virtual void setEvents(RewardedVideoEvents events) = 0;
  // Asks for a video of that unit; ends in onLoaded or onFailedToLoad.
  virtual void loadAd(const AdRequest& request, std::string_view adUnitId) = 0;
  [[nodiscard]] virtual bool isLoaded() const = 0;
  // Shows the loaded video; does nothing when none is loaded.
  virtual void show() = 0;
};

// How a placement's video ended.
enum class ShowResult : int32_t { Failed = 0, Skipped = 1, Finished = 2 };
[[nodiscard]] std::string_view showResultName(ShowResult r) noexcept;

// A placement-based video service: named placements that are ready or not.
class PlacementVideoService {
 public:
  virtual ~PlacementVideoService() = default;
  virtual void initialize(std::string_view gameId, bool testMode) = 0;
  [[nodiscard]] virtual bool isReady(std::string_view placementId) const = 0;
  // Shows the placement's video; `onFinish` runs once on the frame thread with the
  // result (Failed at once when the placement is not ready).
  virtual void show(std::string_view placementId, std::function<void(ShowResult)> onFinish) = 0;
};

}  // namespace plat
