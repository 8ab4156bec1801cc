// The live ad services, the local network drawn with the game's pictures, and the
// scenario switches and reader that drive it.
#include "ads/AdServices.h"

#include <memory>

#include "core/Services.h"
#include "headless/Scenario.h"
#include "scenes/Art.h"

namespace ads {

namespace {

// How long the local network takes to load a video.
constexpr float kLocalLoadSeconds = 0.5f;

std::unique_ptr<plat::LocalVideoAds>& localNetwork() {
  static std::unique_ptr<plat::LocalVideoAds> n;
  return n;
}

plat::VideoOverlayLook gameLook() {
  plat::VideoOverlayLook look;
  look.backdrop = art::storyPage(0);
  look.actors = {art::boss(4), art::planet(4, 3), art::planet(1, 3), art::planet(5, 3), art::planet(2, 3),
                 art::bullet(3)};
  look.closeButton = art::button(150, 56, art::kButtonGrey);
  look.caption = "행성을 부수고 보스를 쓰러뜨리세요!";
  return look;
}

plat::LocalVideoSettings localSettings() {
  const GameSettings& s = services().settings;
  plat::LocalVideoSettings out;
  out.videoSeconds = s.videoSeconds;
  out.loadSeconds = kLocalLoadSeconds;
  out.enabled = s.adsEnabled;
  return out;
}

using scenario::Value;

std::optional<Value> switchRewarded(GameHost&, const std::string& arg) {
  plat::LocalVideoAds* n = adServices().local;
  if (!n) return std::nullopt;
  if (arg == "ready") n->setRewardedFill(plat::RewardedFill::Fill);
  else if (arg == "none") n->setRewardedFill(plat::RewardedFill::NoFill);
  else if (arg == "fail-load") n->setRewardedFill(plat::RewardedFill::FailLoad);
  else return std::nullopt;
  return Value::flag(true);
}

std::optional<Value> switchPlacement(GameHost&, const std::string& arg) {
  plat::LocalVideoAds* n = adServices().local;
  if (!n) return std::nullopt;
  if (arg == "ready") n->setPlacementFill(plat::PlacementFill::Ready);
  else if (arg == "none") n->setPlacementFill(plat::PlacementFill::None);
  else if (arg == "auto") n->setPlacementFill(plat::PlacementFill::Auto);
  else return std::nullopt;
  return Value::flag(true);
}

std::optional<Value> switchVideo(GameHost&, const std::string& arg) {
  plat::LocalVideoAds* n = adServices().local;
  if (!n) return std::nullopt;
  if (arg == "finish") n->setNextEnding(plat::VideoEnding::Finish);
  else if (arg == "close") n->setNextEnding(plat::VideoEnding::Close);
  else if (arg == "skip") n->setNextEnding(plat::VideoEnding::Skip);
  else if (arg == "fail") n->setNextEnding(plat::VideoEnding::Fail);
  else if (arg == "watch") n->setNextEnding(plat::VideoEnding::Watch);
  else return std::nullopt;
  return Value::flag(true);
}

std::optional<Value> readAds(GameHost&, const std::string& arg) {
  const AdServiceSet& s = adServices();
  if (arg == "rewardedLoaded") return Value::flag(s.rewarded && s.rewarded->isLoaded());
  if (arg == "placementReady") return Value::flag(placementReady());
  plat::LocalVideoAds* n = s.local;
  if (!n) return std::nullopt;
  if (arg == "playing") return Value::flag(n->playing());
  if (arg == "secondsLeft") return Value::real(n->secondsLeft());
  if (arg == "requests") return Value::integer(n->loadRequests());
  if (arg == "shown") return Value::integer(n->videosShown());
  return std::nullopt;
}

void registerAdProbes() {
  scenario::registerProbe("service:rewarded", switchRewarded);
  scenario::registerProbe("service:placement", switchPlacement);
  scenario::registerProbe("service:video", switchVideo);
  scenario::registerProbe("ads", readAds);
}

}  // namespace

AdServiceSet& adServices() {
  static AdServiceSet s;
  return s;
}

void installLocalAdServices() {
  auto& n = localNetwork();
  AdServiceSet& s = adServices();
  s = {};
  n = std::make_unique<plat::LocalVideoAds>(localSettings, gameLook());
  s.rewarded = &n->rewarded();
  s.placement = &n->placement();
  s.local = n.get();
  registerAdProbes();
}

void installAdServices(plat::RewardedVideoService* rewarded, plat::PlacementVideoService* placement) {
  AdServiceSet& s = adServices();
  s = {};
  s.rewarded = rewarded;
  s.placement = placement;
  localNetwork().reset();
}

bool placementReady(std::string_view placement) {
  plat::PlacementVideoService* p = adServices().placement;
  return p && p->isReady(placement);
}

}  // namespace ads
