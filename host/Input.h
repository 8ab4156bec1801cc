// Input as a recording or a script gives it: the world's own entry points for
// touches, the back key and pause, and the named actions (a button pressed by name,
// an operation called, a switch or a field set). The scenario runner and the replay
// of a recording both apply input through here, so that a script and a recording
// mean the same thing by the same words; each named action is reported to the
// world's input tap as it is applied.
#pragma once
#include "engine/World.h"

namespace host {

enum class InputResult {
  Ok,
  NoObject,      // no object of that name
  Inactive,      // there is one, but not active
  NotButton,     // the object is no button
  NoController,  // no live controller offers the operation
  NoWriter,      // no switch or field of that name
  Refused,       // the switch or field does not take that value
};

// Applies `e` to `world` (the running one). A button that is not interactable does
// nothing, as for a player.
InputResult applyInput(eng::World& world, const eng::InputEvent& e);

// The live component that offers operation `op`: one of the scene's own first, else
// one kept across scenes (the manager).
eng::Component* controllerWith(eng::World& world, const std::string& op);

}  // namespace host
