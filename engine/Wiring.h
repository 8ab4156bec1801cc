// A check of a scene's wiring: every operation a button or an animation event names
// must be offered by its target. Names are strings (as a level editor stores them),
// so a typo would otherwise fail silently at the first touch; the world runs this
// check after building each scene.
#pragma once
#include <string>
#include <vector>

namespace eng {

class World;

// One line per operation name that no target offers, naming the object, the
// binding and what the target does offer; empty when the wiring is whole. Looks at
// every live object of the current scene and the persistent ones, active or not.
[[nodiscard]] std::vector<std::string> checkWiring(const World& world);

}  // namespace eng
