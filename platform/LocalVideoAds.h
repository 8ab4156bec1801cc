// The local video ad network: both services over one full-screen overlay that plays
// a video of a few seconds on the world's frames.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Sprite.h"
#include "platform/VideoAds.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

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
// Time runs on the world's frames, so a headless run is deterministic. Events and
// results are posted to the frame thread's queue `frame`.
class LocalVideoAds {
 public:
  // `frame` must outlive the network.
  LocalVideoAds(eng::MainThreadQueue& frame, std::function<LocalVideoSettings()> settings, VideoOverlayLook look);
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
