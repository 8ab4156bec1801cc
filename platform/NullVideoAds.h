// The video ad services of a build that has none: the rewarded video never loads and
// the placement is never ready.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/VideoAds.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

// Every load ends in onFailedToLoad at the frame queue's next drain; nothing is ever
// loaded, so show() does nothing. The first load says so in the log.
class NullRewardedVideo final : public RewardedVideoService {
 public:
  // `frame` must outlive the service.
  explicit NullRewardedVideo(eng::MainThreadQueue& frame);

  void initialize(std::string_view) override {}
  void setEvents(RewardedVideoEvents events) override;
  void loadAd(const AdRequest& request, std::string_view adUnitId) override;
  [[nodiscard]] bool isLoaded() const override { return false; }
  void show() override {}

 private:
  eng::MainThreadQueue& frame_;
  // Shared with the posted events, which a service gone by then drops.
  std::shared_ptr<RewardedVideoEvents> events_;
  bool told_ = false;
};

// No placement is ever ready: a show answers Failed at the frame queue's next drain.
// The first show says so in the log.
class NullPlacementVideo final : public PlacementVideoService {
 public:
  // `frame` must outlive the service.
  explicit NullPlacementVideo(eng::MainThreadQueue& frame);

  void initialize(std::string_view, bool) override {}
  [[nodiscard]] bool isReady(std::string_view) const override { return false; }
  void show(std::string_view placementId, std::function<void(ShowResult)> onFinish) override;

 private:
  eng::MainThreadQueue& frame_;
  // Lives as long as the service; a result posted by a service gone by then is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool told_ = false;
};

}  // namespace plat
