// The two video ad services as the game reaches them: the rewarded-video service
// behind the ad bridge and the placement-based service the scene controllers ask
// directly. On this machine both are the local overlay services of platform/.
#pragma once
#include <string_view>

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

// The live services; empty until installed (then every ad path reads "not ready").
[[nodiscard]] AdServiceSet& adServices();

// Fresh local services for a new game, drawn with the game's pictures and reading
// the ad settings (services().settings.videoSeconds, adsEnabled) on every use; also
// registers the scenario switches `service rewarded|placement|video ...` and the
// reader `ads(...)`. The game host calls it once per game.
void installLocalAdServices();

// Services a test or a port supplies; they must outlive their use.
void installAdServices(plat::RewardedVideoService* rewarded, plat::PlacementVideoService* placement);

// True when the placement service has the placement ready.
[[nodiscard]] bool placementReady(std::string_view placement = kRewardedPlacement);

}  // namespace ads
