// The frame a host runs through a front end.
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "platform/AppExit.h"

namespace host {

// A scene that replaced the old one at the end of this frame has not started yet (no
// avatar, empty texts): it is first shown on the next frame, after its start-up, and
// the screen keeps the last picture.
void frameAndPresent(GameHost& game, FrontEnd& frontEnd, float dt) {
  const int scenes = game.world().scenesLoaded();
  game.frame(dt);
  if (game.world().scenesLoaded() == scenes) frontEnd.present(game.world());
}

bool step(GameHost& game, FrontEnd& frontEnd, float dt) {
  auto scope = game.enter();
  if (!frontEnd.pumpInput(game.world())) return false;
  frameAndPresent(game, frontEnd, dt);
  return true;
}

bool runFrame(GameHost& game, FrontEnd& frontEnd) {
  // a signal (Ctrl-C, a polite kill) ends the game the way its exit button does
  if (game.quitRequested() || plat::quitRequested()) return false;
  auto scope = game.enter();
  if (!frontEnd.pumpInput(game.world())) return false;
  const float dt = frontEnd.frameSeconds();
  if (!frontEnd.paused()) frameAndPresent(game, frontEnd, dt);
  return !game.quitRequested() && !plat::quitRequested();
}

}  // namespace host
