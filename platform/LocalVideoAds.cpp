// The local ad network: loads that take a moment, a placement that becomes ready,
// and the full-screen overlay that plays a video of a few seconds on the world's
// frames. Every result reaches the game through the frame thread's queue.
#include "platform/LocalVideoAds.h"

#include <algorithm>
#include <cmath>

#include "engine/MainThread.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace plat {

namespace {

// The overlay's largest video in canvas units and where it sits.
constexpr float kVideoMaxW = 960, kVideoMaxH = 540;
// Measured from the middle of the canvas, upwards; it leaves room for the caption and progress bar
// underneath.
constexpr float kVideoY = 20;
// Added around the video, so the frame covers none of the picture.
constexpr float kFrameWidth = 5;
// A script's "close" or "skip" ends the video this far in (or halfway when shorter).
constexpr float kEarlyCloseSeconds = 1.0f;

}  // namespace

namespace local {
// Both services share one screen, so this one value keeps a second video from starting and tells
// finishVideo() whom to report to.
enum class Playing { None, Rewarded, Placement };
}
using local::Playing;

// Everything the two services, the driver and the switches share. Posted events, the driver and
// the close button hold it weakly, so whatever arrives after the network is destroyed does
// nothing. It must be owned by a shared_ptr for that to work.
struct LocalVideoAds::State : std::enable_shared_from_this<State> {
  explicit State(eng::MainThreadQueue& q) : frame(q) {}
  eng::MainThreadQueue& frame;
  std::function<LocalVideoSettings()> settings;
  VideoOverlayLook look;

  // rewarded video
  RewardedVideoEvents events;
  // What comes of a load once its time is up: Fill delivers a video, FailLoad reports a failure,
  // and otherwise the request stays pending.
  RewardedFill fill = RewardedFill::Fill;
  // One video at most is held; showing it or asking for another clears this.
  bool loaded = false;
  bool loadPending = false;
  float loadLeft = 0;
  int requests = 0;
  AdRequest lastRequest;
  std::string lastUnit;
  std::string appId;

  // placement
  bool placementStarted = false;
  std::string gameId;
  PlacementFill placementFill = PlacementFill::Auto;
  // Counts under PlacementFill::Auto alone; the other two fills decide readiness without it.
  bool placementLoaded = false;
  float placementLeft = 0;

  // the video now playing
  Playing playing = Playing::None;
  float elapsed = 0;
  float duration = 0;
  VideoEnding ending = VideoEnding::Watch;
  // The ending set for the next video of either service; takeEnding() moves it on and resets it.
  VideoEnding nextEnding = VideoEnding::Watch;
  // The handler of the placement video now playing; a rewarded video reports through `events`
  // instead.
  std::function<void(ShowResult)> onFinish;
  bool leftReported = false;
  int shown = 0;

  // the overlay in the running world
  eng::Ref<eng::GameObject> driver;
  eng::Ref<eng::GameObject> canvas;
  eng::Ref<eng::Text> countdown;
  eng::Ref<eng::Image> progress;
  std::vector<eng::Ref<eng::GameObject>> actors;
  // Half the video's width and height: how far from its middle a picture may reach.
  eng::Vec2 actorRange{};

  ~State() {
    // Overlay objects of a world that still runs go with the network that made them.
    if (eng::GameObject* c = canvas.get()) c->world().destroy(c);
    if (eng::GameObject* d = driver.get()) d->world().destroy(d);
  }

  // Asked anew each time, so a changed setting takes effect at the next tick or call without
  // anyone passing it on.
  [[nodiscard]] LocalVideoSettings now() const { return settings ? settings() : LocalVideoSettings{}; }

  // Takes which handler to call, not the handler itself: it is looked up on delivery, so handlers
  // set after the event was posted still get it.
  void post(std::function<void()> RewardedVideoEvents::*which) {
    std::weak_ptr<State> w = weak_from_this();
    frame.post([w, which] {
      auto s = w.lock();
      if (!s) return;
      // a handler may replace the handlers; run the one that was there
      std::function<void()> fn = s->events.*which;
      if (fn) fn();
    });
  }

  // Unlike post(), this carries the handler along, since each placement show brings its own.
  // Without a handler nothing is posted.
  void postResult(std::function<void(ShowResult)> fn, ShowResult r) {
    if (!fn) return;
    std::weak_ptr<State> w = weak_from_this();
    frame.post([w, fn = std::move(fn), r] {
      if (w.expired()) return;
      fn(r);
    });
  }

  void ensureDriver();
  void ensureOverlay();
  void showOverlay(bool on);
  void updateOverlay();

  // Switching ads off hides a loaded video but does not drop it; it is there again once they are
  // back on.
  [[nodiscard]] bool rewardedLoaded() const { return loaded && now().enabled; }

  // PlacementFill::Ready skips the loading time but not the other conditions: the service must be
  // started, ads enabled and no video of either kind playing.
  [[nodiscard]] bool placementReady() const {
    if (!placementStarted || playing != Playing::None || !now().enabled) return false;
    switch (placementFill) {
      case PlacementFill::Ready: return true;
      case PlacementFill::None: return false;
      case PlacementFill::Auto: return placementLoaded;
    }
    return false;
  }

  // Starts the wait over; tick() counts it down.
  void reloadPlacement() {
    placementLoaded = false;
    placementLeft = now().loadSeconds;
  }

  VideoEnding takeEnding() {
    const VideoEnding e = nextEnding;
    nextEnding = VideoEnding::Watch;
    return e;
  }

  // Callers have made sure that nothing plays and have dealt with a Fail ending. Without a running
  // world there is no overlay, but the video still counts as playing and tick() can end it.
  void startVideo(Playing kind, VideoEnding e) {
    playing = kind;
    ending = e;
    elapsed = 0;
    // Even a setting of 0 gives a video of 0.1 seconds, so the progress has a length to divide by.
    duration = std::max(0.1f, now().videoSeconds);
    leftReported = false;
    ++shown;
    ensureDriver();
    ensureOverlay();
    showOverlay(true);
    // Drawn once now, or a reused overlay would open with the last video's countdown.
    updateOverlay();
  }

  // Ends the video however it came about: played out, cut short by a script or closed by the
  // viewer. `playing` is cleared first, and the game's handlers come later through the queue, so
  // they may start the next video.
  void finishVideo(bool watched) {
    const Playing kind = playing;
    playing = Playing::None;
    showOverlay(false);
    if (kind == Playing::Rewarded) {
      // The reward is posted ahead of the closing, and a video cut short posts the closing alone.
      if (watched) post(&RewardedVideoEvents::onRewarded);
      post(&RewardedVideoEvents::onClosed);
    } else if (kind == Playing::Placement) {
      reloadPlacement();
      postResult(std::move(onFinish), watched ? ShowResult::Finished : ShowResult::Skipped);
      // A moved-from function need not be empty, so it is cleared by hand.
      onFinish = nullptr;
    }
  }

  // Runs three clocks in turn: the pending rewarded load, the placement's load and the playing
  // video. `dt` is in seconds.
  void tick(float dt) {
    const LocalVideoSettings s = now();
    if (loadPending) {
      loadLeft -= dt;
      if (loadLeft <= 0) {
        // With ads switched off a request still gets its answer, as a failed load.
        if (!s.enabled || fill == RewardedFill::FailLoad) {
          loadPending = false;
          post(&RewardedVideoEvents::onFailedToLoad);
        } else if (fill == RewardedFill::Fill) {
          loadPending = false;
          loaded = true;
          post(&RewardedVideoEvents::onLoaded);
        }
        // NoFill: the request waits for a fill
      }
    }
    // The placement's wait stands still while any video plays.
    if (placementStarted && placementFill == PlacementFill::Auto && !placementLoaded && playing == Playing::None) {
      placementLeft -= dt;
      if (placementLeft <= 0) placementLoaded = true;
    }
    if (playing != Playing::None) {
      elapsed += dt;
      const bool early = ending == VideoEnding::Close || ending == VideoEnding::Skip;
      // With a 5 second video the smaller value is 1 second; with one of 1.2 seconds it is 0.6, so
      // even a short video is cut before its end and earns no reward.
      if (early && elapsed >= std::min(kEarlyCloseSeconds, duration * 0.5f)) {
        finishVideo(false);
      } else if (elapsed >= duration) {
        finishVideo(true);
      } else {
        updateOverlay();
      }
    }
  }

  void applicationPaused() {
    // Leaving the game while the video runs is what the networks report as leaving
    // the application from the ad.
    if (playing == Playing::Rewarded && !leftReported) {
      // Once for each video, however often the game is paused; startVideo() clears it.
      leftReported = true;
      post(&RewardedVideoEvents::onLeftApplication);
    }
  }
};

namespace {

// Runs the network on the world's frames; lives on a persistent object.
class VideoAdsDriver : public eng::Component {
 public:
  std::weak_ptr<LocalVideoAds::State> state;
  void update() override {
    if (auto s = state.lock()) s->tick(world().deltaTime());
  }
  void onApplicationPause(bool paused) override {
    if (!paused) return;
    if (auto s = state.lock()) s->applicationPaused();
  }
};

// The base of every overlay element: an object placed relative to its parent, with a rectangle of
// the given size.
eng::GameObject* uiNode(eng::World& w, const std::string& name, eng::GameObject* parent, eng::Vec2 pos,
                        eng::Vec2 size) {
  eng::GameObject* o = w.createObject(name, parent);
  o->localPosition = {pos.x, pos.y, 0};
  o->addComponent<eng::RectTransform>()->size = size;
  return o;
}

eng::Image* uiImage(eng::World& w, const std::string& name, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                    eng::Sprite sprite, eng::Color color, float corner = 12) {
  auto* img = uiNode(w, name, parent, pos, size)->addComponent<eng::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->cornerRadius = corner;
  return img;
}

eng::Text* uiText(eng::World& w, const std::string& name, eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size,
                  std::string text, float fontSize, eng::Align align = eng::Align::Center) {
  auto* t = uiNode(w, name, parent, pos, size)->addComponent<eng::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->align = align;
  t->outline = true;
  t->outlineColor = {0, 0, 0, 0.9f};
  return t;
}

}  // namespace

// Harmless to repeat, and called from several places because an earlier call may have found no
// world to put the driver in.
void LocalVideoAds::State::ensureDriver() {
  if (driver) return;
  eng::World* w = eng::World::currentOrNull();
  if (!w) return;
  eng::GameObject* o = w->createObject("videoAds");
  auto* d = o->addComponent<VideoAdsDriver>();
  d->state = weak_from_this();
  // Keeps the driver through a scene change, so loads and a playing video go on.
  w->dontDestroyOnLoad(o);
  driver = o;
}

// Built for the first video and then shown and hidden, so `look` is read just once for each
// overlay.
void LocalVideoAds::State::ensureOverlay() {
  if (canvas) return;
  eng::World* wp = eng::World::currentOrNull();
  if (!wp) return;
  eng::World& w = *wp;
  eng::GameObject* c = w.createObject("adOverlay");
  c->addComponent<eng::Canvas>()->sortingOrder = 1000;
  c->addComponent<eng::RectTransform>()->size = {1280, 720};
  // the dark panel takes every touch meant for the game below
  uiImage(w, "adDim", c, {0, 0}, {1280, 720}, nullptr, {0.01f, 0.01f, 0.03f, 0.96f}, 0);
  // the video at its picture's own size, inside a thin frame of four strips
  float vw = kVideoMaxW * 0.875f, vh = kVideoMaxH * 0.875f;
  if (look.backdrop) {
    vw = std::min(kVideoMaxW, static_cast<float>(look.backdrop->width));
    vh = std::min(kVideoMaxH, static_cast<float>(look.backdrop->height));
  }
  eng::GameObject* frame = uiNode(w, "adFrame", c, {0, kVideoY}, {vw + 2 * kFrameWidth, vh + 2 * kFrameWidth});
  // The middle of each strip lies half a strip outside the video: at a width of 840 fx is 422.5,
  // so the side strips cover 420 to 425.
  const float fx = (vw + kFrameWidth) * 0.5f, fy = (vh + kFrameWidth) * 0.5f;
  // The top and bottom strips span the corners and the sides are just as tall as the video, so no
  // two overlap.
  const eng::Vec2 strips[4][2] = {{{0, fy}, {vw + 2 * kFrameWidth, kFrameWidth}},
                                  {{0, -fy}, {vw + 2 * kFrameWidth, kFrameWidth}},
                                  {{-fx, 0}, {kFrameWidth, vh}},
                                  {{fx, 0}, {kFrameWidth, vh}}};
  // Takes no touches, like the other decoration here; the dim panel behind already stops them, and
  // the close button must get its own.
  for (const auto& st : strips) uiImage(w, "edge", frame, st[0], st[1], nullptr, look.frameColor, 0)->raycastTarget = false;
  eng::Image* video = uiImage(w, "adVideo", c, {0, kVideoY}, {vw, vh}, look.backdrop,
                              look.backdrop ? eng::Color{1, 1, 1, 1} : eng::Color{0.08f, 0.1f, 0.25f, 1}, 0);
  video->raycastTarget = false;
  // An earlier overlay may have gone with its world; its pictures must not be moved along with the
  // new ones.
  actors.clear();
  actorRange = {vw * 0.5f, vh * 0.5f};
  for (size_t i = 0; i < look.actors.size(); ++i) {
    const eng::Sprite& sp = look.actors[i];
    const eng::Vec2 size = sp ? eng::Vec2{static_cast<float>(sp->width), static_cast<float>(sp->height)} : eng::Vec2{96, 96};
    // A child of the video, so updateOverlay() can place it relative to the video's middle.
    eng::Image* a = uiImage(w, "adActor", video->gameObject(), {0, 0}, size, sp, {1, 1, 1, 1});
    a->raycastTarget = false;
    actors.emplace_back(a->gameObject());
  }
  // The lower edge of the frame, from which caption and bar hang. At a height of 472.5 it is 20 -
  // 236.25 - 5 = -221.25, which puts the bar at -239.25 and the caption at -271.25.
  const float below = kVideoY - vh * 0.5f - kFrameWidth;
  uiText(w, "adCaption", c, {0, below - 50}, {900, 40}, look.caption, 26);
  eng::Image* back = uiImage(w, "adProgressBack", c, {0, below - 18}, {vw, 8}, nullptr, {0.2f, 0.22f, 0.3f, 1}, 0);
  back->raycastTarget = false;
  eng::Image* bar = uiImage(w, "adProgress", back->gameObject(), {0, 0}, {vw, 8}, nullptr, {1.0f, 0.8f, 0.25f, 1}, 0);
  bar->raycastTarget = false;
  progress = bar;
  eng::Text* cd = uiText(w, "adCountdown", c, {-470, 318}, {300, 48}, "", 30, eng::Align::Left);
  cd->color = {1, 0.9f, 0.55f, 1};
  countdown = cd;
  eng::Image* closeBg = uiImage(w, "adCloseButton", c, {548, 318}, {150, 56}, look.closeButton,
                                look.closeButton ? eng::Color{1, 1, 1, 1} : eng::Color{0.35f, 0.38f, 0.5f, 1}, 24);
  auto* close = closeBg->gameObject()->addComponent<eng::Button>();
  // The button belongs to the world, not to the network, so its handler must not keep the state
  // alive.
  std::weak_ptr<State> self = weak_from_this();
  close->onClick.fn = [self] {
    if (auto s = self.lock()) {
      // A press that arrives after the video has ended must not end it a second time.
      if (s->playing != Playing::None) s->finishVideo(false);
    }
  };
  uiText(w, "label", closeBg->gameObject(), {0, 0}, {140, 50}, "닫기", 28);
  w.dontDestroyOnLoad(c);
  c->setActive(false);
  // Set last: `canvas` is what marks the overlay as built.
  canvas = c;
}

void LocalVideoAds::State::showOverlay(bool on) {
  if (eng::GameObject* c = canvas.get()) c->setActive(on);
}

// Works from `elapsed` alone and adds nothing up from frame to frame, so the same moment always
// gives the same picture.
void LocalVideoAds::State::updateOverlay() {
  const float left = std::max(0.0f, duration - elapsed);
  // Rounded up, so a 5 second video opens with 5, shows 1 through its last second and reaches 0 at
  // the very end.
  if (eng::Text* t = countdown.get()) t->text = "광고 " + std::to_string(static_cast<int>(std::ceil(left))) + "초";
  if (eng::Image* p = progress.get()) p->fillAmount = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1;
  // the "video": pictures drifting over the backdrop, never turned or stretched (a
  // software renderer would pay for that on every frame); the first sways slowly
  const float t = elapsed;
  for (size_t i = 0; i < actors.size(); ++i) {
    eng::GameObject* a = actors[i].get();
    if (!a) continue;
    const float k = static_cast<float>(i);
    const auto* rt = a->getComponent<eng::RectTransform>();
    // The room left once half the picture is taken off: a picture 96 wide in a video 840 wide may
    // move 420 - 48 = 372 each way and stays inside. One wider than the video gets 0 and does not
    // move sideways.
    const float hw = std::max(0.0f, actorRange.x - (rt ? rt->size.x * 0.5f : 0.0f));
    const float hh = std::max(0.0f, actorRange.y - (rt ? rt->size.y * 0.5f : 0.0f));
    if (i == 0) {
      // The first picture uses just 35% of its room across and 25% up and down: 372 becomes about
      // 130.
      a->localPosition = {std::sin(t * 0.7f) * hw * 0.35f, std::sin(t * 1.1f) * hh * 0.25f, 0};
    } else {
      // Speed and starting point grow with the index, so the pictures do not move in step. The
      // second has speed 1.05 across and comes round in about 6 seconds.
      a->localPosition = {std::sin(t * (0.9f + 0.15f * k) + k * 2.1f) * hw,
                          std::sin(t * (1.3f + 0.1f * k) + k * 1.7f) * hh, 0};
    }
  }
}

namespace local {

// Keeps nothing of its own: the answers come from the shared state, where the switches and tick()
// change them.
class LocalRewarded final : public RewardedVideoService {
 public:
  explicit LocalRewarded(LocalVideoAds::State& s) : s_(s) {}
  void initialize(std::string_view appId) override {
    s_.appId = std::string(appId);
    s_.ensureDriver();
  }
  void setEvents(RewardedVideoEvents events) override { s_.events = std::move(events); }
  // Drops a video already loaded and starts the wait again. A second request during the wait
  // replaces the first, and the two get one answer, which tick() posts.
  void loadAd(const AdRequest& request, std::string_view adUnitId) override {
    s_.ensureDriver();
    ++s_.requests;
    s_.lastRequest = request;
    s_.lastUnit = std::string(adUnitId);
    s_.loaded = false;
    s_.loadPending = true;
    s_.loadLeft = s_.now().loadSeconds;
  }
  [[nodiscard]] bool isLoaded() const override { return s_.rewardedLoaded(); }
  void show() override {
    // Returns without any event, and the ending set for the next video stays unused.
    if (!s_.rewardedLoaded() || s_.playing != Playing::None) return;
    // a shown video is used up
    s_.loaded = false;
    const VideoEnding e = s_.takeEnding();
    if (e == VideoEnding::Fail) {
      // the video cannot be played: it closes without opening
      s_.post(&RewardedVideoEvents::onClosed);
      return;
    }
    s_.startVideo(Playing::Rewarded, e);
    // Posted before any tick can end the video, so opening and start are queued ahead of reward
    // and closing.
    s_.post(&RewardedVideoEvents::onOpened);
    s_.post(&RewardedVideoEvents::onStarted);
  }

 private:
  LocalVideoAds::State& s_;
};

// Has no load call: the first initialize() starts the loading, and each video that ends or fails
// starts it again.
class LocalPlacement final : public PlacementVideoService {
 public:
  explicit LocalPlacement(LocalVideoAds::State& s) : s_(s) {}
  void initialize(std::string_view gameId, bool testMode) override {
    (void)testMode;
    s_.ensureDriver();
    s_.gameId = std::string(gameId);
    // A repeated call takes the new game id but does not restart a load that is under way or done.
    if (!s_.placementStarted) {
      s_.placementStarted = true;
      s_.reloadPlacement();
    }
  }
  // Any placement id but an empty one will do; all of them share the one video.
  [[nodiscard]] bool isReady(std::string_view placementId) const override {
    return !placementId.empty() && s_.placementReady();
  }
  // Each call with a handler gets one result, posted to the queue and not given during the call.
  // Being ready means that nothing plays, so storing this handler cannot displace one still
  // waiting.
  void show(std::string_view placementId, std::function<void(ShowResult)> onFinish) override {
    if (!isReady(placementId)) {
      s_.postResult(std::move(onFinish), ShowResult::Failed);
      return;
    }
    const VideoEnding e = s_.takeEnding();
    if (e == VideoEnding::Fail) {
      // A video that fails is used up like one that was shown, so the placement has to load again.
      s_.reloadPlacement();
      s_.postResult(std::move(onFinish), ShowResult::Failed);
      return;
    }
    s_.onFinish = std::move(onFinish);
    s_.startVideo(Playing::Placement, e);
  }

 private:
  LocalVideoAds::State& s_;
};

}  // namespace local

// The two service objects, beside the state they share.
struct LocalVideoAds::Services {
  local::LocalRewarded rewarded;
  local::LocalPlacement placement;
  explicit Services(State& s) : rewarded(s), placement(s) {}
};

LocalVideoAds::LocalVideoAds(eng::MainThreadQueue& frame, std::function<LocalVideoSettings()> settings,
                             VideoOverlayLook look)
    : state_(std::make_shared<State>(frame)) {
  state_->settings = std::move(settings);
  state_->look = std::move(look);
  services_ = std::make_unique<Services>(*state_);
}

// Defaulted here, where State and Services are complete types that can be destroyed.
LocalVideoAds::~LocalVideoAds() = default;

RewardedVideoService& LocalVideoAds::rewarded() noexcept { return services_->rewarded; }
PlacementVideoService& LocalVideoAds::placement() noexcept { return services_->placement; }

// Fill delivers a video at once, with or without a request and without the loading time, unless
// one is loaded, a rewarded video plays or ads are off. The other fills take a loaded video away
// but leave a pending request for tick() to settle.
void LocalVideoAds::setRewardedFill(RewardedFill fill) {
  State& s = *state_;
  s.fill = fill;
  if (fill == RewardedFill::Fill) {
    if (!s.loaded && s.playing != Playing::Rewarded && s.now().enabled) {
      s.loadPending = false;
      s.loaded = true;
      s.post(&RewardedVideoEvents::onLoaded);
    }
  } else {
    s.loaded = false;
  }
}

// Going back to Auto starts a full wait, even if a video was loaded before. Ready and None act at
// the next isReady(); a playing video is not touched.
void LocalVideoAds::setPlacementFill(PlacementFill fill) {
  state_->placementFill = fill;
  if (fill == PlacementFill::Auto) state_->reloadPlacement();
}

// The last call before a video wins.
void LocalVideoAds::setNextEnding(VideoEnding ending) { state_->nextEnding = ending; }
bool LocalVideoAds::playing() const noexcept { return state_->playing != Playing::None; }
float LocalVideoAds::secondsLeft() const noexcept {
  return playing() ? std::max(0.0f, state_->duration - state_->elapsed) : 0.0f;
}
// Does what the overlay's close button does: no reward for a rewarded video, Skipped for a
// placement.
void LocalVideoAds::closeByViewer() {
  if (playing()) state_->finishVideo(false);
}
int LocalVideoAds::loadRequests() const noexcept { return state_->requests; }
const AdRequest& LocalVideoAds::lastRequest() const noexcept { return state_->lastRequest; }
const std::string& LocalVideoAds::lastAdUnit() const noexcept { return state_->lastUnit; }
const std::string& LocalVideoAds::appId() const noexcept { return state_->appId; }
const std::string& LocalVideoAds::gameId() const noexcept { return state_->gameId; }
// Counts videos of both services that started; one with a Fail ending does not get that far.
int LocalVideoAds::videosShown() const noexcept { return state_->shown; }
// Moves the network on without a world. Where a driver runs as well, this time comes on top of the
// frames' own.
void LocalVideoAds::tick(float dt) { state_->tick(dt); }

}  // namespace plat
