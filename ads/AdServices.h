// The two video ad services as the game reaches them: the rewarded-video service
// behind the ad bridge and the placement-based service the scene controllers ask
// directly. They are a game's services (services(world).rewarded and .placement);
// on this machine both are the local overlay services of platform/.
#pragma once
#include <string_view>

#include "engine/Probes.h"
#include "platform/LocalVideoAds.h"
#include "platform/VideoAds.h"

namespace ads {

using plat::ShowResult;

// The placement every rewarded button plays.
inline constexpr std::string_view kRewardedPlacement = "rewardedVideo";

struct AdServiceSet {
  plat::RewardedVideoService* rewarded = nullptr;
  plat::PlacementVideoService* placement = nullptr;
  // The local network behind both, when it is the local one (scripts switch it).
  plat::LocalVideoAds* local = nullptr;
};

// The services of the game of `w`; every ad path reads "not ready" where one is missing.
[[nodiscard]] AdServiceSet adServices(eng::World& w);

// Fresh local services for the game of `w`, drawn with `look` (the host passes the
// game's pictures) and reading the ad settings (services(w).settings.videoSeconds,
// adsEnabled) on every use; owned by that world. Also registers the scenario
// switches `service rewarded|placement|video ...` and the reader `ads(...)`.
void installLocalAdServices(eng::World& w, plat::VideoOverlayLook look, eng::Probes& probes);

// Services a test or a port supplies; they must outlive their use.
void installAdServices(eng::World& w, plat::RewardedVideoService* rewarded, plat::PlacementVideoService* placement);

// True when the placement service of the game of `w` has the placement ready.
[[nodiscard]] bool placementReady(eng::World& w, std::string_view placement = kRewardedPlacement);

}  // namespace ads
