// Drawing kit of the art files: colours, point paths, a sprite builder with shading
// helpers, a small fixed-seed random stream and the sprite cache.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace art::kit {

using eng::Color;
using eng::Shape;
using eng::ShapeKind;
using eng::Vec2;
using Points = std::vector<Vec2>;

inline constexpr float kPi = 3.14159265f;

// 0xRRGGBB with an alpha.
[[nodiscard]] constexpr Color hex(uint32_t rgb, float a = 1) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, a};
}
[[nodiscard]] Color mix(Color a, Color b, float t);
// rgb times k, clamped to 1; alpha kept.
[[nodiscard]] Color shade(Color c, float k);
[[nodiscard]] Color alpha(Color c, float a);
// Towards white by t.
[[nodiscard]] Color tint(Color c, float t);

// splitmix64: the same seed draws the same picture on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t next();
  float uniform(float lo, float hi);
  int range(int lo, int hi);  // lo..hi-1

 private:
  uint64_t s_;
};

// --- paths (sprite pixel space, y up, angles in degrees counter-clockwise from +x) ---
[[nodiscard]] Points arc(float cx, float cy, float r, float a0, float a1, int n);
[[nodiscard]] Points ellipsePath(float cx, float cy, float rx, float ry, int n, float rotDeg = 0);
[[nodiscard]] Points ngon(float cx, float cy, float r, int n, float rotDeg = 90);
[[nodiscard]] Points star(float cx, float cy, float ro, float ri, int n, float rotDeg = 90);
// The part of circle (cx, cy, r) that the same circle moved by `offset` towards
// `lightDeg` does not cover: the night side of a lit ball.
[[nodiscard]] Points crescent(float cx, float cy, float r, float lightDeg, float offset, int n = 40);
// An irregular round blob.
[[nodiscard]] Points blob(float cx, float cy, float r, float wobble, int n, Rng& rng);
// A jagged path from a to b with `steps` kinks of up to `amp` pixels.
[[nodiscard]] Points jagged(Vec2 a, Vec2 b, int steps, float amp, Rng& rng);
// Scale, rotate (degrees) and move a path.
[[nodiscard]] Points xform(const Points& p, float sx, float sy, float rotDeg, float dx, float dy);
// The path followed by its mirror image about x = 0, reversed, so a right half
// becomes a whole symmetric outline.
[[nodiscard]] Points mirrored(const Points& rightHalf);
[[nodiscard]] Points closed(Points p);
// Flame tongue standing on (x, y), pointing along dirDeg.
[[nodiscard]] Points flame(float x, float y, float w, float len, float dirDeg, float bend = 0);
// Lens or leaf shape between two points.
[[nodiscard]] Points lens(Vec2 a, Vec2 b, float width, int n = 16);

// Builds one sprite description.
class Canvas {
 public:
  Canvas(std::string key, int w, int h, float ppu = 100);

  Shape& add(Shape s);
  // A new primitive with the fields every kind has; the caller sets the rest.
  Shape& put(eng::ShapeKind kind, float x, float y, float r, Color fill, Color fill2);
  Shape& circle(float x, float y, float r, Color c);
  Shape& circleV(float x, float y, float r, Color top, Color bottom);
  Shape& circleR(float x, float y, float r, Color centre, Color edge);
  Shape& ellipse(float x, float y, float rx, float ry, Color c, float rotDeg = 0);
  Shape& ellipseV(float x, float y, float rx, float ry, Color top, Color bottom, float rotDeg = 0);
  Shape& ring(float x, float y, float r, float thickness, Color c);
  Shape& rect(float x, float y, float w, float h, Color c, float radius = 0, float rotDeg = 0);
  Shape& rectV(float x, float y, float w, float h, Color top, Color bottom, float radius = 0, float rotDeg = 0);
  Shape& poly(Points p, Color c);
  Shape& polyV(Points p, Color top, Color bottom);
  Shape& line(Points p, float thickness, Color c);
  // Stroke around a closed outline.
  Shape& outline(Points p, float thickness, Color c);
  // Inked cartoon parts: a dark border of width `ow` under a gradient body.
  Shape& rectO(float x, float y, float w, float h, Color top, Color bottom, Color ink, float ow, float radius = 0,
               float rotDeg = 0);
  Shape& circleO(float x, float y, float r, Color top, Color bottom, Color ink, float ow);
  Shape& ellipseO(float x, float y, float rx, float ry, Color top, Color bottom, Color ink, float ow,
                  float rotDeg = 0);
  Shape& polyO(const Points& p, Color top, Color bottom, Color ink, float ow);
  // Soft additive light.
  Shape& glow(float x, float y, float r, Color c);
  // Soft light blended normally (shadows, haze).
  Shape& haze(float x, float y, float r, Color c);
  Shape& noise(float x, float y, float r, float density, Color a, Color b, uint32_t seed);
  Shape& stars(int count, Color c, uint32_t seed);
  Shape& craters(float x, float y, float r, int count, Color dark, Color light, uint32_t seed);
  Shape& bands(float x, float y, float r, int count, Color a, Color b, uint32_t seed);

  // A lit ball: night-side crescents, a rim light and a highlight, light from
  // `lightDeg` (135 = upper left).
  void sphereShade(float x, float y, float r, float strength = 1, float lightDeg = 135);
  // Dark outline disc under a ball of radius r.
  void ballOutline(float x, float y, float r, float width, Color c);
  // Copies another sprite's shapes scaled by s about its centre and moved to (x, y).
  // Full-sprite star fields are left out unless `withStars` (a backdrop scaled to fill
  // this whole sprite keeps its stars).
  void embed(const eng::SpriteDesc& d, float x, float y, float s, bool withStars = false);
  void embed(const eng::Sprite& d, float x, float y, float s, bool withStars = false) { embed(*d, x, y, s, withStars); }

  [[nodiscard]] int width() const noexcept { return d_.width; }
  [[nodiscard]] int height() const noexcept { return d_.height; }
  [[nodiscard]] eng::SpriteDesc& desc() noexcept { return d_; }
  [[nodiscard]] eng::Sprite finish();

 private:
  eng::SpriteDesc d_;
};

// The one sprite for a key: built by `make` on first use, the same pointer after.
[[nodiscard]] eng::Sprite cached(const std::string& key, const std::function<eng::Sprite()>& make);

[[nodiscard]] int clampIndex(int i, int count) noexcept;

}  // namespace art::kit
