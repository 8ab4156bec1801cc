// What the host asks of a front end each frame. The browser's front end implements
// it; the window's and the headless runner's will too.
#pragma once
#include <string>

#include "engine/World.h"

namespace host {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Reads pending input into the world; false once the player has closed the game.
  virtual bool pumpInput(eng::World& world) = 0;
  // Draws the world as it stands after the frame.
  virtual void present(eng::World& world) = 0;
  // Saves the frame just presented (PNG); false when this front end cannot.
  virtual bool screenshot(eng::World& world, const std::string& path) = 0;
};

}  // namespace host
