// Drawing kit of the art files: colour arithmetic, path makers, the sprite builder
// and the process-wide sprite cache.
#include "scenes/ArtKit.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace art::kit {

// Turns numbers into drawing data: points for paths, shapes for one sprite, and finished sprites
// to share. The path makers return plain point lists that a caller passes to a Canvas; Canvas
// calls append shapes to d_ in drawing order, later ones over earlier ones, and finish() hands the
// description over as a shared read-only sprite. Random paths take the caller's Rng by reference,
// so each draw shifts what later calls get from it. The map inside cached() is the state kept
// between calls, and a mutex guards it.
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color shade(Color c, float k) {
  return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

Color alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Color tint(Color c, float t) { return mix(c, Color{1, 1, 1, c.a}, t); }

// The state only moves by a fixed step; the shifts and multiplications scramble a copy of it, and
// the upper 32 bits are returned. One more or one fewer draw changes all that follows in a picture
// sharing the stream.
uint32_t Rng::next() {
  s_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = s_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float Rng::uniform(float lo, float hi) {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the fraction stays below 1.
  return lo + (hi - lo) * static_cast<float>(next() >> 8) / static_cast<float>(1u << 24);
}

int Rng::range(int lo, int hi) {
  // An empty range gives lo without a draw, which also keeps the modulo below from dividing by
  // zero.
  if (hi <= lo) return lo;
  return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo));
}

namespace {
float rad(float deg) { return deg * kPi / 180.0f; }
}  // namespace

// Both ends are included, so n segments give n + 1 points: 0 to 90 degrees with n = 2 yields 0, 45
// and 90. With a1 below a0 the arc runs clockwise, which crescent relies on.
Points arc(float cx, float cy, float r, float a0, float a1, int n) {
  Points p;
  n = std::max(n, 1);
  p.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float a = rad(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n));
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

Points ellipsePath(float cx, float cy, float rx, float ry, int n, float rotDeg) {
  Points p;
  const float c = std::cos(rad(rotDeg)), s = std::sin(rad(rotDeg));
  // Stops before the full turn, so the first point is not repeated; a caller that strokes the path
  // has to close it.
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float x = rx * std::cos(a), y = ry * std::sin(a);
    p.push_back({cx + x * c - y * s, cy + x * s + y * c});
  }
  return p;
}

Points ngon(float cx, float cy, float r, int n, float rotDeg) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const float a = rad(rotDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n));
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

Points star(float cx, float cy, float ro, float ri, int n, float rotDeg) {
  Points p;
  // Outer and inner corners alternate at half the tip spacing: n = 4 gives 8 points 45 degrees
  // apart, the even ones on ro.
  for (int i = 0; i < 2 * n; ++i) {
    const float a = rad(rotDeg + 180.0f * static_cast<float>(i) / static_cast<float>(n));
    const float r = (i % 2 == 0) ? ro : ri;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

Points crescent(float cx, float cy, float r, float lightDeg, float offset, int n) {
  // Two circles of radius r, the second moved by `offset` towards the light; the
  // night side runs along the first circle away from the light and back along the
  // second circle's far side.
  offset = std::clamp(offset, 0.01f * r, 1.98f * r);
  // Half the angle between the two crossing points, seen from the centre. With offset = r it is
  // acos(0.5) = 60 degrees, so the first arc runs from lightDeg + 60 to lightDeg + 300. r must be
  // above zero, as it bounds the clamp and divides here.
  const float alphaDeg = std::acos(std::clamp(offset * 0.5f / r, -1.0f, 1.0f)) * 180.0f / kPi;
  const float ox = cx + offset * std::cos(rad(lightDeg)), oy = cy + offset * std::sin(rad(lightDeg));
  Points p = arc(cx, cy, r, lightDeg + alphaDeg, lightDeg + 360.0f - alphaDeg, n);
  Points back = arc(ox, oy, r, lightDeg + 180.0f + alphaDeg, lightDeg + 180.0f - alphaDeg, n);
  // The second arc starts where the first ends and ends where the first starts, so its two end
  // points are dropped to avoid doubles. The outline has 2n points.
  p.insert(p.end(), back.begin() + 1, back.end() - 1);
  return p;
}

Points blob(float cx, float cy, float r, float wobble, int n, Rng& rng) {
  Points p;
  // Two slow waves, two and three per turn, give the lumps and join up after a full circle; a
  // random part per point roughens them. Together they shift the radius by at most 2.05 * wobble,
  // so a wobble of 0.4 still leaves at least 0.18 r. The call uses 4 + n draws.
  const float k1 = rng.uniform(0, 6.28f), k2 = rng.uniform(0, 6.28f);
  const float a1 = rng.uniform(0.3f, 1.0f) * wobble, a2 = rng.uniform(0.2f, 0.7f) * wobble;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float rr = r * (1 + a1 * std::sin(2 * a + k1) + a2 * std::sin(3 * a + k2) +
                          rng.uniform(-0.35f, 0.35f) * wobble);
    p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return p;
}

Points jagged(Vec2 a, Vec2 b, int steps, float amp, Rng& rng) {
  Points p{a};
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  // The ends stay exact and only the inner points move sideways, so 5 steps make four kinks. When
  // a equals b the normal is zero and the points stay on a.
  for (int i = 1; i < steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    const float o = rng.uniform(-amp, amp);
    p.push_back({a.x + dx * t + nx * o, a.y + dy * t + ny * o});
  }
  p.push_back(b);
  return p;
}

Points xform(const Points& p, float sx, float sy, float rotDeg, float dx, float dy) {
  Points out;
  out.reserve(p.size());
  const float c = std::cos(rad(rotDeg)), s = std::sin(rad(rotDeg));
  for (const Vec2& v : p) {
    // Scaling comes first, then rotation, then the move: (1, 0) with sx 2, 90 degrees and dx 5
    // goes to (2, 0), (0, 2) and then (5, 2).
    const float x = v.x * sx, y = v.y * sy;
    out.push_back({x * c - y * s + dx, x * s + y * c + dy});
  }
  return out;
}

Points mirrored(const Points& rightHalf) {
  Points p = rightHalf;
  // Walking back in reverse keeps the outline going round in one direction; in forward order the
  // two halves would cross.
  for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it) p.push_back({-it->x, it->y});
  return p;
}

Points closed(Points p) {
  if (!p.empty()) p.push_back(p.front());
  return p;
}

Points flame(float x, float y, float w, float len, float dirDeg, float bend) {
  // A tongue built pointing up, then turned to its direction.
  Points local;
  const int n = 8;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // Half the width at height t: zero at the foot, widest near t = 3/8 with about 0.57 w across,
    // and a narrow tip. The bend grows with t squared, so the foot stays in place and the tip
    // shifts by the full bend.
    const float half = w * 0.5f * std::sin(kPi * (0.15f + 0.85f * (1 - t))) * (1 - t * 0.85f);
    local.push_back({half + bend * t * t, len * t});
  }
  Points left;
  for (int i = n; i >= 0; --i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float half = w * 0.5f * std::sin(kPi * (0.15f + 0.85f * (1 - t))) * (1 - t * 0.85f);
    left.push_back({-half + bend * t * t, len * t});
  }
  // The right side loses its tip point because the left side starts with its own, so the tongue
  // ends in one point.
  local.pop_back();
  local.insert(local.end(), left.begin(), left.end());
  local.push_back({0, -w * 0.25f});
  // The tongue was built along 90 degrees, so that much is taken off: dirDeg 90 means no turn.
  return xform(local, 1, 1, dirDeg - 90.0f, x, y);
}

Points lens(Vec2 a, Vec2 b, float width, int n) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  const float nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 0;
  Points p;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float o = std::sin(kPi * t) * width * 0.5f;
    p.push_back({a.x + dx * t + nx * o, a.y + dy * t + ny * o});
  }
  // The way back skips both ends, where the width is zero and the points are already present; n =
  // 6 gives 12 points.
  for (int i = n - 1; i > 0; --i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float o = std::sin(kPi * t) * width * 0.5f;
    p.push_back({a.x + dx * t - nx * o, a.y + dy * t - ny * o});
  }
  return p;
}

Canvas::Canvas(std::string key, int w, int h, float ppu) {
  d_.key = std::move(key);
  d_.width = w;
  d_.height = h;
  d_.pixelsPerUnit = ppu;
}

// Use the returned reference before adding another shape, since growth of the list may move the
// shapes it holds.
Shape& Canvas::add(Shape s) {
  d_.shapes.push_back(std::move(s));
  return d_.shapes.back();
}

Shape& Canvas::put(ShapeKind kind, float x, float y, float r, Color fill, Color fill2) {
  Shape s;
  s.kind = kind;
  s.x = x;
  s.y = y;
  s.r = r;
  s.fill = fill;
  s.fill2 = fill2;
  return add(std::move(s));
}

Shape& Canvas::circle(float x, float y, float r, Color c) { return put(ShapeKind::Circle, x, y, r, c, c); }

// Gradients: fill is the top (vertical) or the centre (radial), fill2 the bottom or
// the edge.
Shape& Canvas::circleV(float x, float y, float r, Color top, Color bottom) {
  Shape& s = circle(x, y, r, top);
  s.fill2 = bottom;
  s.gradient = eng::Gradient::Vertical;
  return s;
}

Shape& Canvas::circleR(float x, float y, float r, Color centre, Color edge) {
  Shape& s = circle(x, y, r, centre);
  s.fill2 = edge;
  s.gradient = eng::Gradient::Radial;
  return s;
}

Shape& Canvas::ellipse(float x, float y, float rx, float ry, Color c, float rotDeg) {
  Shape& s = put(ShapeKind::Ellipse, x, y, 0, c, c);
  // For an ellipse w and h hold the two radii, while rect stores full width and height there and
  // its corner radius in r.
  s.w = rx;
  s.h = ry;
  s.rotation = rotDeg;
  return s;
}

Shape& Canvas::ellipseV(float x, float y, float rx, float ry, Color top, Color bottom, float rotDeg) {
  Shape& s = ellipse(x, y, rx, ry, top, rotDeg);
  s.fill2 = bottom;
  s.gradient = eng::Gradient::Vertical;
  return s;
}

Shape& Canvas::ring(float x, float y, float r, float thickness, Color c) {
  Shape& s = put(ShapeKind::Ring, x, y, r, c, c);
  s.thickness = thickness;
  return s;
}

Shape& Canvas::rect(float x, float y, float w, float h, Color c, float radius, float rotDeg) {
  Shape& s = put(ShapeKind::Rect, x, y, radius, c, c);
  s.w = w;
  s.h = h;
  s.rotation = rotDeg;
  return s;
}

Shape& Canvas::rectV(float x, float y, float w, float h, Color top, Color bottom, float radius, float rotDeg) {
  Shape& s = rect(x, y, w, h, top, radius, rotDeg);
  s.fill2 = bottom;
  s.gradient = eng::Gradient::Vertical;
  return s;
}

Shape& Canvas::poly(Points p, Color c) {
  // The points carry the position, so x, y and r stay zero.
  Shape& s = put(ShapeKind::Polygon, 0, 0, 0, c, c);
  s.points = std::move(p);
  return s;
}

Shape& Canvas::polyV(Points p, Color top, Color bottom) {
  Shape& s = poly(std::move(p), top);
  s.fill2 = bottom;
  s.gradient = eng::Gradient::Vertical;
  return s;
}

Shape& Canvas::line(Points p, float thickness, Color c) {
  Shape& s = put(ShapeKind::Polyline, 0, 0, 0, c, c);
  s.points = std::move(p);
  s.thickness = thickness;
  return s;
}

Shape& Canvas::outline(Points p, float thickness, Color c) { return line(closed(std::move(p)), thickness, c); }

Shape& Canvas::rectO(float x, float y, float w, float h, Color top, Color bottom, Color ink, float ow,
                     float radius, float rotDeg) {
  // The ink grows by ow on each side, so a width of 20 with ow 2 gives 24, and the corner radius
  // grows too so the border stays even round the corners. The body is returned, so later changes
  // by the caller do not reach the ink.
  rect(x, y, w + 2 * ow, h + 2 * ow, ink, radius + ow, rotDeg);
  return rectV(x, y, w, h, top, bottom, radius, rotDeg);
}

Shape& Canvas::circleO(float x, float y, float r, Color top, Color bottom, Color ink, float ow) {
  circle(x, y, r + ow, ink);
  return circleV(x, y, r, top, bottom);
}

Shape& Canvas::ellipseO(float x, float y, float rx, float ry, Color top, Color bottom, Color ink, float ow,
                        float rotDeg) {
  ellipse(x, y, rx + ow, ry + ow, ink, rotDeg);
  return ellipseV(x, y, rx, ry, top, bottom, rotDeg);
}

Shape& Canvas::polyO(const Points& p, Color top, Color bottom, Color ink, float ow) {
  // the stroke is centred on the edge: drawn first and twice as wide, only its
  // outer half shows
  outline(p, 2 * ow, ink);
  return polyV(p, top, bottom);
}

Shape& Canvas::glow(float x, float y, float r, Color c) {
  // The edge has the same rgb with alpha 0, so the light fades out without a change of hue.
  Shape& s = put(ShapeKind::Glow, x, y, r, c, alpha(c, 0));
  s.blend = eng::Blend::Add;
  return s;
}

Shape& Canvas::haze(float x, float y, float r, Color c) {
  Shape& s = glow(x, y, r, c);
  s.blend = eng::Blend::Normal;
  return s;
}

Shape& Canvas::noise(float x, float y, float r, float density, Color a, Color b, uint32_t seed) {
  Shape& s = put(ShapeKind::Noise, x, y, r, a, b);
  // Density travels in the thickness field, which is why embed leaves that field unscaled for
  // noise.
  s.thickness = density;
  s.seed = seed;
  return s;
}

Shape& Canvas::stars(int count, Color c, uint32_t seed) {
  Shape& s = put(ShapeKind::Stars, 0, 0, 0, c, c);
  s.count = count;
  s.seed = seed;
  return s;
}

Shape& Canvas::craters(float x, float y, float r, int count, Color dark, Color light, uint32_t seed) {
  Shape& s = put(ShapeKind::Craters, x, y, r, dark, light);
  s.count = count;
  s.seed = seed;
  return s;
}

Shape& Canvas::bands(float x, float y, float r, int count, Color a, Color b, uint32_t seed) {
  Shape& s = put(ShapeKind::Bands, x, y, r, a, b);
  s.count = count;
  s.seed = seed;
  return s;
}

void Canvas::sphereShade(float x, float y, float r, float strength, float lightDeg) {
  // layered night side: a wide soft band, then a deeper core of shadow
  // many faint layers so the terminator has no visible steps
  for (int i = 0; i < 7; ++i) {
    // Offsets go from 0.2 r to 1.4 r. A small one leaves a sliver at the far edge, a large one
    // reaches across towards the light, so the layers pile up most on the side away from it.
    const float off = r * (0.2f + 0.2f * static_cast<float>(i));
    poly(crescent(x, y, r, lightDeg, off), Color{0.02f, 0.0f, 0.08f, 0.1f * strength});
  }
  // a thin rim light on the lit edge and a soft highlight
  Shape& rim = poly(crescent(x, y, r, lightDeg + 180.0f, r * 0.07f), Color{1, 1, 1, 0.16f * strength});
  rim.blend = eng::Blend::Add;
  const float hx = x + r * 0.42f * std::cos(rad(lightDeg)), hy = y + r * 0.42f * std::sin(rad(lightDeg));
  glow(hx, hy, r * 0.55f, Color{1, 1, 1, 0.3f * strength});
  // The highlight lies across the light direction: for 135 degrees its long axis is turned to 45.
  ellipse(hx, hy, r * 0.2f, r * 0.11f, Color{1, 1, 1, 0.35f * strength}, lightDeg - 90.0f);
}

void Canvas::ballOutline(float x, float y, float r, float width, Color c) { circle(x, y, r + width, c); }

void Canvas::embed(const eng::SpriteDesc& d, float x, float y, float s, bool withStars) {
  for (const Shape& src : d.shapes) {
    if (src.kind == ShapeKind::Stars && !withStars) continue;
    Shape sh = src;
    sh.x = x + src.x * s;
    sh.y = y + src.y * s;
    sh.w = src.w * s;
    sh.h = src.h * s;
    sh.r = src.r * s;
    // Only for these two kinds is thickness a length in pixels.
    if (src.kind == ShapeKind::Ring || src.kind == ShapeKind::Polyline) sh.thickness = src.thickness * s;
    for (Vec2& p : sh.points) p = {x + p.x * s, y + p.y * s};
    d_.shapes.push_back(std::move(sh));
  }
}

// The description is moved out, so this has to be the last call on a canvas.
eng::Sprite Canvas::finish() { return std::make_shared<const eng::SpriteDesc>(std::move(d_)); }

// The key alone decides the result: on a hit make is not run, so anything that changes the picture
// belongs in the key. Entries are not removed here.
eng::Sprite cached(const std::string& key, const std::function<eng::Sprite()>& make) {
  static std::mutex mutex;
  static std::unordered_map<std::string, eng::Sprite> sprites;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = sprites.find(key);
    if (it != sprites.end()) return it->second;
  }
  // Built outside the lock: a picture may be made of other cached pictures.
  eng::Sprite made = make();
  std::lock_guard<std::mutex> lock(mutex);
  // Two threads may build the same key at once. The first to get here is stored, emplace leaves it
  // in place for the second, and both return the stored sprite.
  auto [it, inserted] = sprites.emplace(key, std::move(made));
  return it->second;
}

// A count of zero or less gives 0, because clamp needs an upper bound that is not below the lower
// one.
int clampIndex(int i, int count) noexcept { return std::clamp(i, 0, std::max(count - 1, 0)); }

}  // namespace art::kit
