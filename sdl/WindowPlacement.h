// Where the window opens: the first time the largest 16:9 window that fits the usable
// part of the display, centred; after that where the player left it (size, position,
// full screen), kept as a small text in the data folder, as long as it still fits a
// display. Pure code: the window and main supply the displays and the file.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace front {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// What the window manager adds around the game's picture (title bar, edges).
struct Frame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowPlacement {
  ScreenRect rect;  // the window's own area when not full screen, in screen points
  bool fullscreen = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The smallest window the game allows.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 180;

// The largest 16:9 window whose area and `frame` fit `usable`, centred in it (never
// below the smallest window).
[[nodiscard]] ScreenRect fitWindow(const ScreenRect& usable, const Frame& frame = {}) noexcept;

// A remembered placement on these displays' usable areas: kept on the display that
// holds most of its top edge (enough of it to take hold of), made to fit that display
// when larger than it, moved back onto it when it hangs off; nullopt when no display
// holds it (a monitor gone).
[[nodiscard]] std::optional<WindowPlacement> restorePlacement(const WindowPlacement& saved,
                                                              std::span<const ScreenRect> displays,
                                                              const Frame& frame = {}) noexcept;

// The file's text ("x 100", "y 50", "width 960", "height 540", "fullscreen 0", one a
// line), and back; nullopt for a text that is not one (outside input: every name and
// number is checked).
[[nodiscard]] std::string formatPlacement(const WindowPlacement& p);
[[nodiscard]] std::optional<WindowPlacement> parsePlacement(std::string_view text);

// The name of the file in the data folder.
inline constexpr std::string_view kPlacementFile = "window.txt";

}  // namespace front
