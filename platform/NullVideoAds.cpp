// Video ad services that never have a video: failures answered a frame later.
#include "platform/NullVideoAds.h"

#include <utility>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace plat {

NullRewardedVideo::NullRewardedVideo(eng::MainThreadQueue& frame)
    : frame_(frame), events_(std::make_shared<RewardedVideoEvents>()) {}

void NullRewardedVideo::setEvents(RewardedVideoEvents events) { *events_ = std::move(events); }

void NullRewardedVideo::loadAd(const AdRequest&, std::string_view) {
  if (!told_) {
    told_ = true;
    eng::log("rewarded video: none here; every load fails");
  }
  frame_.post([events = std::weak_ptr<RewardedVideoEvents>(events_)] {
    auto e = events.lock();
    if (!e) return;
    // a handler may replace the handlers; run the one that was there
    std::function<void()> fn = e->onFailedToLoad;
    if (fn) fn();
  });
}

NullPlacementVideo::NullPlacementVideo(eng::MainThreadQueue& frame) : frame_(frame) {}

void NullPlacementVideo::show(std::string_view, std::function<void(ShowResult)> onFinish) {
  if (!told_) {
    told_ = true;
    eng::log("placement video: none here; nothing is ever ready");
  }
  if (!onFinish) return;
  frame_.post([alive = std::weak_ptr<bool>(alive_), fn = std::move(onFinish)] {
    if (!alive.expired()) fn(ShowResult::Failed);
  });
}

}  // namespace plat
