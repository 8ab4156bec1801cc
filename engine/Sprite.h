// Pictures as descriptions: a sprite is a size and a list of drawing primitives.
// Headless runs keep only the description; the window paints it once into a texture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

enum class ShapeKind : uint8_t {
  Circle,     // centre (x, y), radius r
  Ellipse,    // centre (x, y), radii w, h
  Ring,       // centre (x, y), radius r, thickness
  Rect,       // centre (x, y), size w x h, corner radius r, rotation
  Polygon,    // points (closed), filled
  Polyline,   // points, stroked with thickness
  Glow,       // soft radial light at (x, y), radius r (fill fades to transparent)
  Noise,      // speckles of fill/fill2 inside circle (x, y, r), density in thickness, seed
  Stars,      // `count` small stars over the whole sprite, seed
  Craters,    // `count` shaded craters inside circle (x, y, r), seed
  Bands,      // `count` horizontal wavy bands inside circle (x, y, r), fill/fill2, seed
};

enum class Gradient : uint8_t { None, Vertical, Radial };
// Erase takes away what is under the shape by its coverage (a mask's outside).
enum class Blend : uint8_t { Normal, Add, Multiply, Erase };

// One primitive in sprite pixel space: origin at the centre, y up.
struct Shape {
  ShapeKind kind = ShapeKind::Circle;
  float x = 0, y = 0;
  float w = 0, h = 0;
  float r = 0;
  float rotation = 0;  // degrees
  float thickness = 1;
  Color fill{1, 1, 1, 1};
  Color fill2{1, 1, 1, 1};
  Gradient gradient = Gradient::None;
  Blend blend = Blend::Normal;
  int count = 0;
  uint32_t seed = 0;
  std::vector<Vec2> points;
};

struct SpriteDesc {
  std::string key;  // unique name, also the texture cache key
  int width = 64, height = 64;
  float pixelsPerUnit = 100;
  std::vector<Shape> shapes;
};

using Sprite = std::shared_ptr<const SpriteDesc>;

}  // namespace eng
