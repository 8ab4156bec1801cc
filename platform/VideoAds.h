// Video ad services: the rewarded-video service (load, show, seven events) and the
// placement-based service (ready, show with a result), as interfaces a phone port
// swaps, and the local ones that play a few-second full-screen overlay.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Sprite.h"

namespace plat {

// --- the interfaces ---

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

// --- the local services ---

// What the overlay is drawn with; the game fills it from its pictures. Pictures are
// drawn at their own pixel size, never stretched, so that a frame of the video
// stays cheap on a software renderer. Empty sprites draw as plain panels.
struct VideoOverlayLook {
  eng::Sprite backdrop;             // the picture the "video" plays on (at most 960 x 540)
  std::vector<eng::Sprite> actors;  // pictures that drift across it
  eng::Color frameColor{0.95f, 0.78f, 0.3f, 1};  // the thin frame around the video
  eng::Sprite closeButton;          // background of the close control
  std::string caption;              // a line under the video
};

// Values read every time they are needed, so a setting changed at run time counts.
struct LocalVideoSettings {
  float videoSeconds = 5.0f;  // length of one video
  float loadSeconds = 0.5f;   // how long a load takes
  bool enabled = true;        // off: nothing ever becomes ready or loaded
};

// How the next video ends when a script decides it rather than the viewer:
// Watch lets the viewer decide (watched to the end it rewards, the close control
// ends it early without reward).
enum class VideoEnding { Watch, Finish, Close, Skip, Fail };
// Whether rewarded loads fill: Fill (a video after the load time), NoFill (a load
// waits and nothing arrives), FailLoad (a load ends in onFailedToLoad).
enum class RewardedFill { Fill, NoFill, FailLoad };
// Whether the placement becomes ready: Auto (after the load time, again after each
// show), Ready (at once, always), None (never).
enum class PlacementFill { Auto, Ready, None };

// One local ad network: both services share its overlay, a persistent canvas
// ("adOverlay", sorting order 1000) in the running world with a dark full-screen
// panel, the animated video ("adVideo"), the countdown "광고 n초" ("adCountdown"),
// a progress bar ("adProgress") and the close control "닫기" ("adCloseButton").
// Time runs on the world's frames, so a headless run is deterministic.
class LocalVideoAds {
 public:
  LocalVideoAds(std::function<LocalVideoSettings()> settings, VideoOverlayLook look);
  ~LocalVideoAds();
  LocalVideoAds(const LocalVideoAds&) = delete;
  LocalVideoAds& operator=(const LocalVideoAds&) = delete;

  [[nodiscard]] RewardedVideoService& rewarded() noexcept;
  [[nodiscard]] PlacementVideoService& placement() noexcept;

  // --- switches for scripts and tests ---
  // Fill now: a video becomes loaded at once (onLoaded follows) and later loads fill.
  void setRewardedFill(RewardedFill fill);
  void setPlacementFill(PlacementFill fill);
  // Applies to the next video shown, then the viewer decides again.
  void setNextEnding(VideoEnding ending);

  // --- what is going on ---
  [[nodiscard]] bool playing() const noexcept;
  // Seconds left of the video now playing (0 when none).
  [[nodiscard]] float secondsLeft() const noexcept;
  // The viewer's close control, as a tap on "닫기" makes it.
  void closeByViewer();
  [[nodiscard]] int loadRequests() const noexcept;
  [[nodiscard]] const AdRequest& lastRequest() const noexcept;
  [[nodiscard]] const std::string& lastAdUnit() const noexcept;
  [[nodiscard]] const std::string& appId() const noexcept;
  [[nodiscard]] const std::string& gameId() const noexcept;
  [[nodiscard]] int videosShown() const noexcept;

  // Advances loads and the playing video; the overlay's driver calls it every
  // frame. Tests without a world may call it themselves.
  void tick(float dt);

  struct State;
  struct Services;

 private:
  std::shared_ptr<State> state_;
  std::unique_ptr<Services> services_;
};

}  // namespace plat
