// What every games service shares: the board ids it accepts and the leaderboard
// screen the game registers.
#include "platform/GamesService.h"

#include <algorithm>

#include "engine/Log.h"

namespace plat {

bool validLeaderboardId(std::string_view id) noexcept {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

void GamesService::showLeaderboards() {
  if (leaderboardScreen_) {
    leaderboardScreen_();
  } else {
    eng::log("leaderboards: no screen to show them on");
  }
}

}  // namespace plat
