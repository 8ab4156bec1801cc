// What a front end offers the host: input, a step of time, drawing and a picture of
// the frame. The window (SDL), the headless runner and the browser page each
// implement it; the host drives any of them one frame at a time, with no loop of
// its own, so a browser's frame callback can call runFrame directly.
#pragma once
#include <string>

#include "engine/World.h"

class GameHost;

namespace host {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Hands pending input to the world (touches, the back key, pause and resume);
  // false once the player has closed the game.
  virtual bool pumpInput(eng::World& world) = 0;
  // The seconds the next frame advances: the real time since the last frame for a
  // player, a fixed step for a script.
  virtual float frameSeconds() = 0;
  // True while the game stands still (a minimised window, a hidden page).
  [[nodiscard]] virtual bool paused() const { return false; }
  // Draws the world as it stands after the frame (and keeps the music in step).
  virtual void present(eng::World& world) = 0;
  // Saves the frame just presented as a PNG; false when this front end cannot.
  virtual bool screenshot(eng::World& world, const std::string& path) = 0;
};

// The game's frame of `dt` seconds, then its picture, without asking for input (a
// replay brings its own).
void frameAndPresent(GameHost& game, FrontEnd& frontEnd, float dt);

// One frame of `dt` seconds through `frontEnd`: input, the game's frame, drawing.
// False once the front end was closed (the frame is then not run).
bool step(GameHost& game, FrontEnd& frontEnd, float dt);

// One frame for a player: a step of frameSeconds(), or nothing while paused. False
// once the front end was closed or the game asked to end (its exit dialog, a signal).
bool runFrame(GameHost& game, FrontEnd& frontEnd);

}  // namespace host
