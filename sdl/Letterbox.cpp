// Letterboxing: the picture keeps 16:9 and is centred; the rest stays black.
#include "sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace front {

Viewport letterbox(int width, int height) noexcept {
  Viewport v;
  if (width <= 0 || height <= 0) return v;
  // wider than 16:9: bars left and right; taller: bars above and below
  if (static_cast<long long>(width) * 9 > static_cast<long long>(height) * 16) {
    v.h = height;
    v.w = std::min(width, static_cast<int>(std::lround(static_cast<double>(height) * 16.0 / 9.0)));
  } else {
    v.w = width;
    v.h = std::min(height, static_cast<int>(std::lround(static_cast<double>(width) * 9.0 / 16.0)));
  }
  v.x = (width - v.w) / 2;
  v.y = (height - v.h) / 2;
  return v;
}

eng::Vec2 Viewport::toCanvas(float px, float py) const noexcept {
  if (w <= 0 || h <= 0) return {0, 0};
  return {(px - static_cast<float>(x)) / scaleX() - kReferenceWidth * 0.5f,
          kReferenceHeight * 0.5f - (py - static_cast<float>(y)) / scaleY()};
}

eng::Vec2 Viewport::toPixels(eng::Vec2 c) const noexcept {
  return {static_cast<float>(x) + (c.x + kReferenceWidth * 0.5f) * scaleX(),
          static_cast<float>(y) + (kReferenceHeight * 0.5f - c.y) * scaleY()};
}

}  // namespace front
