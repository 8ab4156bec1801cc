// The switches scripts and tests turn on a games service of this machine (the local
// one and the scripted fake): a player's real online service offers none of them,
// so they stay out of GamesService.
#pragma once

#include "platform/SavedGames.h"

namespace plat {

class GamesServiceSwitches {
 public:
  // The answer sign-in gives from now on (scenarios: `service signin ok|fail`).
  virtual void setSignInResult(bool ok) = 0;
  // The scripted failures of its saved games (scenarios: `service cloud fail-open`).
  [[nodiscard]] virtual SavedGameFailures& savedGameFailures() noexcept = 0;

 protected:
  ~GamesServiceSwitches() = default;
};

// The switches of one game's services, kept in its world (World::slot) for the
// scripts' switches to find: the host that made the services fills them in; they
// stay empty for a service that has none.
struct ServiceSwitches {
  GamesServiceSwitches* games = nullptr;
};

}  // namespace plat
