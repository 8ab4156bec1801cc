// The software painter of sprite descriptions: turns a list of shapes into an RGBA
// picture with smooth edges, gradients, additive light and seeded surface detail.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Sprite.h"

namespace front {

// An RGBA picture with straight (not premultiplied) alpha; rows top to bottom,
// bytes R, G, B, A (SDL_PIXELFORMAT_RGBA32).
struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  [[nodiscard]] std::array<uint8_t, 4> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

// Largest side a sprite is painted at; larger descriptions are clamped.
inline constexpr int kMaxSpriteSide = 4096;

// How painted pixels are stored: straight RGBA bytes (a Pixmap, SDL's textures), or
// premultiplied 0xAARRGGBB words in native byte order (the software frame's
// pictures, where empty pixels need no care).
enum class PixelLayout : uint8_t { StraightRgba, PremultipliedArgb };

struct PaintSize {
  int width = 0;
  int height = 0;
};
// The pixel size a description is painted at: each side clamped to 1..kMaxSpriteSide.
[[nodiscard]] PaintSize paintSize(const eng::SpriteDesc& desc) noexcept;

// Paints `desc` at its pixel size. Shapes are in sprite pixels with the origin at
// the centre and y up, painted in order.
[[nodiscard]] Pixmap paintSprite(const eng::SpriteDesc& desc);

// Paints only the rows [y0, y1) of `desc` (clamped to its paintSize) into `out`,
// `stride` bytes a row, starting with row y0. Bands painted apart are exactly the
// pixels of the whole picture painted at once, so a large picture can be painted on
// several threads.
void paintRows(const eng::SpriteDesc& desc, int y0, int y1, PixelLayout layout, uint8_t* out, size_t stride);

// True when every shape of the sprite adds light (a pure glow): the window draws
// such a sprite additively over the scene.
[[nodiscard]] bool isAdditive(const eng::SpriteDesc& desc) noexcept;

}  // namespace front
