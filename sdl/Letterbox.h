// Where the 16:9 game picture sits in a window of any size (black bars around it),
// and the conversions between window pixels and canvas points.
#pragma once
#include "engine/Math.h"

namespace front {

// The reference screen every layout is made for.
inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// The picture's rectangle in output pixels (origin top left, y down). Whole pixels,
// so the bars have sharp edges.
struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;
  // Output pixels per canvas unit.
  [[nodiscard]] float scaleX() const noexcept { return static_cast<float>(w) / kReferenceWidth; }
  [[nodiscard]] float scaleY() const noexcept { return static_cast<float>(h) / kReferenceHeight; }
  // A pixel position to a canvas point (origin at the centre, y up). A point in a
  // bar lies outside the canvas; an empty viewport maps everything to the centre.
  [[nodiscard]] eng::Vec2 toCanvas(float px, float py) const noexcept;
  // A canvas point to output pixels.
  [[nodiscard]] eng::Vec2 toPixels(eng::Vec2 canvas) const noexcept;
};

// The largest 16:9 rectangle centred in an output of `width` x `height` pixels.
[[nodiscard]] Viewport letterbox(int width, int height) noexcept;

}  // namespace front
