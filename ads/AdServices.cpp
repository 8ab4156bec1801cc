// The running game's ad services, the local network and the scenario switches and
// reader that drive it.
#include "ads/AdServices.h"

#include <memory>

#include "core/Services.h"
#include "engine/World.h"

namespace ads {

namespace {

// How long the local network takes to load a video.
constexpr float kLocalLoadSeconds = 0.5f;

// The local network of one game, owned by its world.
struct LocalNetwork {
  // Null until local services are installed, and null again once others replace them; the switches
  // and the reader test for this.
  std::unique_ptr<plat::LocalVideoAds> network;
};

plat::LocalVideoSettings localSettings(eng::World& w) {
  const GameSettings& s = services(w).settings;
  plat::LocalVideoSettings out;
  out.videoSeconds = s.videoSeconds;
  out.loadSeconds = kLocalLoadSeconds;
  out.enabled = s.adsEnabled;
  return out;
}

using Value = eng::ProbeValue;

plat::LocalVideoAds* localOf(eng::World& w) { return w.slot<LocalNetwork>().network.get(); }

// False means that nothing was switched, either because no local network is installed or because
// the word is unknown. Words are matched exactly.
bool switchRewarded(eng::World& w, const std::string&, const std::string& arg) {
  plat::LocalVideoAds* n = localOf(w);
  if (!n) return false;
  if (arg == "ready") n->setRewardedFill(plat::RewardedFill::Fill);
  else if (arg == "none") n->setRewardedFill(plat::RewardedFill::NoFill);
  else if (arg == "fail-load") n->setRewardedFill(plat::RewardedFill::FailLoad);
  else return false;
  return true;
}

// Answers like switchRewarded: false without a local network or for a word other than the three
// below.
bool switchPlacement(eng::World& w, const std::string&, const std::string& arg) {
  plat::LocalVideoAds* n = localOf(w);
  if (!n) return false;
  if (arg == "ready") n->setPlacementFill(plat::PlacementFill::Ready);
  else if (arg == "none") n->setPlacementFill(plat::PlacementFill::None);
  else if (arg == "auto") n->setPlacementFill(plat::PlacementFill::Auto);
  else return false;
  return true;
}

// Chooses how a video ends, not whether one is available; the two switches above decide that.
bool switchVideo(eng::World& w, const std::string&, const std::string& arg) {
  plat::LocalVideoAds* n = localOf(w);
  if (!n) return false;
  if (arg == "finish") n->setNextEnding(plat::VideoEnding::Finish);
  else if (arg == "close") n->setNextEnding(plat::VideoEnding::Close);
  else if (arg == "skip") n->setNextEnding(plat::VideoEnding::Skip);
  else if (arg == "fail") n->setNextEnding(plat::VideoEnding::Fail);
  else if (arg == "watch") n->setNextEnding(plat::VideoEnding::Watch);
  else return false;
  return true;
}

std::optional<Value> readAds(eng::World& w, const std::string& arg) {
  const AdServiceSet s = adServices(w);
  if (arg == "rewardedLoaded") return Value::flag(s.rewarded && s.rewarded->isLoaded());
  if (arg == "placementReady") return Value::flag(placementReady(w));
  plat::LocalVideoAds* n = localOf(w);
  if (!n) return std::nullopt;
  if (arg == "playing") return Value::flag(n->playing());
  if (arg == "secondsLeft") return Value::real(n->secondsLeft());
  if (arg == "requests") return Value::integer(n->loadRequests());
  if (arg == "shown") return Value::integer(n->videosShown());
  return std::nullopt;
}

}  // namespace

AdServiceSet adServices(eng::World& w) {
  const GameServices& s = services(w);
  return {s.rewarded, s.placement, localOf(w)};
}

void installLocalAdServices(eng::World& w, plat::VideoOverlayLook look, eng::Probes& probes) {
  auto& n = w.slot<LocalNetwork>().network;
  // the network belongs to the world whose settings it reads
  n = std::make_unique<plat::LocalVideoAds>(w.posted(), [&w] { return localSettings(w); }, std::move(look));
  GameServices& s = services(w);
  s.rewarded = &n->rewarded();
  s.placement = &n->placement();
  probes.addWriter("service:rewarded", switchRewarded);
  probes.addWriter("service:placement", switchPlacement);
  probes.addWriter("service:video", switchVideo);
  probes.addReader("ads", readAds);
}

void installAdServices(eng::World& w, plat::RewardedVideoService* rewarded, plat::PlacementVideoService* placement) {
  GameServices& s = services(w);
  s.rewarded = rewarded;
  s.placement = placement;
  w.slot<LocalNetwork>().network.reset();
}

bool placementReady(eng::World& w, std::string_view placement) {
  plat::PlacementVideoService* p = services(w).placement;
  return p && p->isReady(placement);
}

}  // namespace ads
