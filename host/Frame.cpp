// The frame a host runs through a front end.
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "platform/AppExit.h"

namespace host {

bool step(GameHost& game, FrontEnd& frontEnd, float dt) {
  auto scope = game.enter();
  if (!frontEnd.pumpInput(game.world())) return false;
  game.frame(dt);
  frontEnd.present(game.world());
  return true;
}

bool runFrame(GameHost& game, FrontEnd& frontEnd) {
  // a signal (Ctrl-C, a polite kill) ends the game the way its exit button does
  if (game.quitRequested() || plat::quitRequested()) return false;
  auto scope = game.enter();
  if (!frontEnd.pumpInput(game.world())) return false;
  const float dt = frontEnd.frameSeconds();
  if (!frontEnd.paused()) {
    game.frame(dt);
    frontEnd.present(game.world());
  }
  return !game.quitRequested() && !plat::quitRequested();
}

}  // namespace host
