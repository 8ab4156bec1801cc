// The keyboard of the desktop game: Space holds fire, letters press the buttons that
// open the main panels, Escape is the back key, F11 and Alt+Enter switch full screen.
// A key presses a button only where a tap at its middle would reach it, so a dialog
// or an overlay over it keeps the key from it as it keeps a finger.
#pragma once
#include <span>
#include <string_view>

#include <SDL.h>

#include "engine/World.h"

namespace front {

// A key and the name of the button it presses (the scene object of that name).
struct KeyButton {
  SDL_Keycode key;
  std::string_view button;
  std::string_view what;  // for the help text: what the button does
  // The button that closes what `button` opened, pressed instead while it is reachable:
  // the panels that the back key leaves open close with their own key. Empty for the
  // others, which the back key closes.
  std::string_view close = {};
};

// Every letter key and its button; buttons missing from a scene are passed over.
[[nodiscard]] std::span<const KeyButton> keyButtons() noexcept;
// The key's entry, or null.
[[nodiscard]] const KeyButton* keyOf(SDL_Keycode key) noexcept;

// The key that holds the fire control down while it is held.
inline constexpr SDL_Keycode kHoldFireKey = SDLK_SPACE;
inline constexpr std::string_view kFireButton = "fireButton";

// The button of that name, shown, that a tap at its middle would press (nothing over
// it takes the tap first); null otherwise.
[[nodiscard]] eng::Button* reachableButton(eng::World& world, std::string_view name);

// True for the keys that switch full screen: F11, and Enter with Alt held.
[[nodiscard]] bool isFullscreenKey(const SDL_Keysym& key) noexcept;

}  // namespace front
