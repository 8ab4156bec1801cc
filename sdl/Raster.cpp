// Sprite painting: analytic shapes by signed distance (one-pixel soft edges),
// polygons by exact area coverage, and the seeded details (speckles, stars, craters,
// gas bands), composited in premultiplied float colour and stored as straight RGBA.
#include "sdl/Raster.h"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

using eng::Blend;
using eng::Color;
using eng::Gradient;
using eng::Shape;
using eng::ShapeKind;
using eng::Vec2;

constexpr float kPi = 3.14159265f;

float clamp01(float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothstep(float e0, float e1, float x) noexcept {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

inline Color mix(const Color& a, const Color& b, float t) noexcept {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The colour of a shape at gradient position t (0 = fill, 1 = fill2).
Color shade(const Shape& s, float t) noexcept {
  if (s.gradient == Gradient::None) return s.fill;
  return mix(s.fill, s.fill2, clamp01(t));
}

// A float to an int within [lo, hi]; NaN gives lo.
int clampToInt(float v, int lo, int hi) noexcept {
  if (!(v >= static_cast<float>(lo))) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int>(v);
}

// splitmix64: the same seed paints the same detail on every machine.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull) {}
  uint32_t next() noexcept {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  float uniform() noexcept { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
  float uniform(float lo, float hi) noexcept { return lo + (hi - lo) * uniform(); }

 private:
  uint64_t s_;
};

float latticeHash(int x, int y, uint32_t seed) noexcept {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Smooth value noise in [0, 1).
float valueNoise(float x, float y, uint32_t seed) noexcept {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  const float a = latticeHash(ix, iy, seed), b = latticeHash(ix + 1, iy, seed);
  const float c = latticeHash(ix, iy + 1, seed), d = latticeHash(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Four octaves of value noise, in [0, 1).
float fbm(float x, float y, uint32_t seed) noexcept {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o) {
    sum += valueNoise(x, y, seed + static_cast<uint32_t>(o) * 1013u) * amp;
    norm += amp;
    amp *= 0.5f;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f - 9.7f;
  }
  return sum / norm;
}

// Premultiplied colour of one pixel while painting.
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

// A pixel rectangle, half open.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
  [[nodiscard]] int w() const noexcept { return x1 - x0; }
  [[nodiscard]] int h() const noexcept { return y1 - y0; }
};

// The picture being painted, or a band of its rows: shapes are clipped to the rows
// [row0, row1), so bands painted apart make the same pixels as the whole at once.
class Target {
 public:
  Target(int w, int h, int row0, int row1)
      : w_(w), h_(h), row0_(row0), row1_(row1), px_(static_cast<size_t>(w) * static_cast<size_t>(row1 - row0)) {}
  [[nodiscard]] int w() const noexcept { return w_; }
  [[nodiscard]] int h() const noexcept { return h_; }
  // Sprite space (origin at the centre, y up) of a pixel's centre, and back.
  [[nodiscard]] float sx(int ix) const noexcept { return static_cast<float>(ix) + 0.5f - static_cast<float>(w_) * 0.5f; }
  [[nodiscard]] float sy(int iy) const noexcept { return static_cast<float>(h_) * 0.5f - (static_cast<float>(iy) + 0.5f); }
  [[nodiscard]] float toPxX(float x) const noexcept { return x + static_cast<float>(w_) * 0.5f; }
  [[nodiscard]] float toPxY(float y) const noexcept { return static_cast<float>(h_) * 0.5f - y; }

  // The pixels touching the sprite-space rectangle [x0, x1] x [y0, y1], clipped to
  // the picture and to the rows painted.
  [[nodiscard]] Box box(float x0, float y0, float x1, float y1) const noexcept {
    Box b;
    b.x0 = clampToInt(std::floor(toPxX(x0)), 0, w_);
    b.x1 = clampToInt(std::ceil(toPxX(x1)), 0, w_);
    b.y0 = clampToInt(std::floor(toPxY(y1)), row0_, row1_);
    b.y1 = clampToInt(std::ceil(toPxY(y0)), row0_, row1_);
    if (!(x1 >= x0) || !(y1 >= y0)) return {};
    return b;
  }
  [[nodiscard]] Box around(float cx, float cy, float rx, float ry) const noexcept {
    return box(cx - rx, cy - ry, cx + rx, cy + ry);
  }

  // Composites colour `c` (straight alpha) at coverage `cov` into one pixel.
  void put(int ix, int iy, const Color& c, float cov, Blend blend) noexcept {
    const float a = c.a * cov;
    if (!(a > 0.0f)) return;
    Px& d = px_[static_cast<size_t>(iy - row0_) * static_cast<size_t>(w_) + static_cast<size_t>(ix)];
    switch (blend) {
      case Blend::Normal: {
        const float k = 1.0f - a;
        d.r = c.r * a + d.r * k;
        d.g = c.g * a + d.g * k;
        d.b = c.b * a + d.b * k;
        d.a = a + d.a * k;
        break;
      }
      case Blend::Add:
        // light adds to the colour; on an empty pixel it leaves a glow of that alpha
        d.r += c.r * a;
        d.g += c.g * a;
        d.b += c.b * a;
        d.a = a + d.a * (1.0f - a);
        break;
      case Blend::Multiply: {
        const float k = 1.0f - a;
        d.r *= k + c.r * a;
        d.g *= k + c.g * a;
        d.b *= k + c.b * a;
        break;
      }
      case Blend::Erase: {
        // the colours are kept premultiplied: all four fade together
        const float k = 1.0f - a;
        d.r *= k;
        d.g *= k;
        d.b *= k;
        d.a *= k;
        break;
      }
    }
  }

  // Stores the rows [y0, y1) (within the rows painted) at `out`, `stride` bytes a row.
  void finish(int y0, int y1, PixelLayout layout, uint8_t* out, size_t stride) const;

 private:
  [[nodiscard]] const Px& at(int x, int y) const noexcept {
    return px_[static_cast<size_t>(y - row0_) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
  }
  int w_, h_;
  int row0_, row1_;
  std::vector<Px> px_;
};

uint8_t to8(float v) noexcept { return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v * 255.0f + 0.5f))); }

void Target::finish(int y0, int y1, PixelLayout layout, uint8_t* out, size_t stride) const {
  if (layout == PixelLayout::PremultipliedArgb) {
    // premultiplied colour needs no care for the empty pixels around a shape
    for (int y = y0; y < y1; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y - y0) * stride);
      for (int x = 0; x < w_; ++x) {
        const Px& p = at(x, y);
        const float a = std::min(1.0f, p.a);
        if (!(a >= 1.0f / 512.0f)) {
          row[x] = 0;
          continue;
        }
        // light added over a faint pixel can pass its alpha: it saturates there
        const uint32_t a8 = to8(a);
        const uint32_t r = std::min<uint32_t>(to8(p.r), a8), g = std::min<uint32_t>(to8(p.g), a8),
                       b = std::min<uint32_t>(to8(p.b), a8);
        row[x] = (a8 << 24) | (r << 16) | (g << 8) | b;
      }
    }
    return;
  }
  // a pixel counts as visible when its alpha byte is not zero
  auto visible = [&](int x, int y) { return to8(std::min(1.0f, at(x, y).a)) != 0; };
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = out + static_cast<size_t>(y - y0) * stride;
    for (int x = 0; x < w_; ++x) {
      uint8_t* o = row + static_cast<size_t>(x) * 4;
      const Px& p = at(x, y);
      const float a = std::min(1.0f, p.a);
      o[0] = o[1] = o[2] = o[3] = 0;
      if (a >= 1.0f / 512.0f) {
        const float inv = 1.0f / a;
        o[0] = to8(p.r * inv);
        o[1] = to8(p.g * inv);
        o[2] = to8(p.b * inv);
        o[3] = to8(a);
        if (o[3] != 0) continue;
      }
      // Transparent pixels take their neighbours' colour, so that smooth scaling
      // does not pull a dark fringe in from the empty surroundings.
      int r = 0, g = 0, b = 0, n = 0;
      auto take = [&](int nx, int ny) {
        if (nx < 0 || nx >= w_ || ny < row0_ || ny >= row1_ || !visible(nx, ny)) return;
        const Px& q = at(nx, ny);
        const float inv = 1.0f / std::min(1.0f, q.a);
        r += to8(q.r * inv);
        g += to8(q.g * inv);
        b += to8(q.b * inv);
        ++n;
      };
      take(x - 1, y);
      take(x + 1, y);
      take(x, y - 1);
      take(x, y + 1);
      if (n == 0) continue;
      o[0] = static_cast<uint8_t>(r / n);
      o[1] = static_cast<uint8_t>(g / n);
      o[2] = static_cast<uint8_t>(b / n);
    }
  }
}

// --- analytic shapes ---

// The pixel columns of row `iy` that a disc of `reach` about (cx, cy) touches.
bool rowSpan(const Target& t, const Box& b, int iy, float cx, float cy, float reach, int& x0, int& x1) {
  const float dy = t.sy(iy) - cy;
  const float h2 = reach * reach - dy * dy;
  if (h2 <= 0.0f) return false;
  const float half = std::sqrt(h2);
  x0 = std::max(b.x0, clampToInt(std::floor(t.toPxX(cx - half)), 0, t.w()));
  x1 = std::min(b.x1, clampToInt(std::ceil(t.toPxX(cx + half)), 0, t.w()));
  return x0 < x1;
}

void paintCircle(Target& t, const Shape& s) {
  const float r = s.r;
  if (!(r > 0.0f)) return;
  const Box b = t.around(s.x, s.y, r + 1.0f, r + 1.0f);
  for (int iy = b.y0; iy < b.y1; ++iy) {
    int x0 = 0, x1 = 0;
    if (!rowSpan(t, b, iy, s.x, s.y, r + 0.5f, x0, x1)) continue;
    const float dy = t.sy(iy) - s.y;
    const Color rowColour = s.gradient == Gradient::Vertical ? shade(s, (r - dy) / (2.0f * r)) : s.fill;
    for (int ix = x0; ix < x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float cov = clamp01(r + 0.5f - d);
      if (cov <= 0.0f) continue;
      t.put(ix, iy, s.gradient == Gradient::Radial ? shade(s, d / r) : rowColour, cov, s.blend);
    }
  }
}

void paintEllipse(Target& t, const Shape& s) {
  const float a = s.w, bb = s.h;
  if (!(a > 0.0f) || !(bb > 0.0f)) return;
  const float c = std::cos(s.rotation * (kPi / 180.0f)), sn = std::sin(s.rotation * (kPi / 180.0f));
  const float ex = std::sqrt(a * a * c * c + bb * bb * sn * sn) + 1.0f;
  const float ey = std::sqrt(a * a * sn * sn + bb * bb * c * c) + 1.0f;
  const Box b = t.around(s.x, s.y, ex, ey);
  const float ia = 1.0f / a, ib = 1.0f / bb;
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - s.y;
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float qx = c * dx + sn * dy, qy = -sn * dx + c * dy;
      const float ux = qx * ia, uy = qy * ib;
      const float k0 = std::sqrt(ux * ux + uy * uy);
      const float k1 = std::sqrt(ux * ux * ia * ia + uy * uy * ib * ib);
      // distance estimate to the ellipse, good within a pixel of its edge
      const float sd = k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(a, bb);
      const float cov = clamp01(0.5f - sd);
      if (cov <= 0.0f) continue;
      const float g = s.gradient == Gradient::Vertical ? (bb - qy) / (2.0f * bb) : k0;
      t.put(ix, iy, shade(s, g), cov, s.blend);
    }
  }
}

void paintRing(Target& t, const Shape& s) {
  const float r = s.r;
  if (!(r > 0.0f) || !(s.thickness > 0.0f)) return;
  // rings thinner than a pixel keep a pixel's width and fade instead
  const float hw = std::max(s.thickness, 1.0f) * 0.5f;
  const float fade = std::min(s.thickness, 1.0f);
  const float outer = r + hw;
  const Box b = t.around(s.x, s.y, outer + 1.0f, outer + 1.0f);
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - s.y;
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float cov = clamp01(0.5f - (std::fabs(d - r) - hw)) * fade;
      if (cov <= 0.0f) continue;
      const float g = s.gradient == Gradient::Vertical ? (outer - dy) / (2.0f * outer) : (d - (r - hw)) / (2.0f * hw);
      t.put(ix, iy, shade(s, g), cov, s.blend);
    }
  }
}

void paintRect(Target& t, const Shape& s) {
  const float hw = s.w * 0.5f, hh = s.h * 0.5f;
  if (!(hw > 0.0f) || !(hh > 0.0f)) return;
  const float rr = std::clamp(s.r, 0.0f, std::min(hw, hh));
  const float c = std::cos(s.rotation * (kPi / 180.0f)), sn = std::sin(s.rotation * (kPi / 180.0f));
  const float ex = std::fabs(c) * hw + std::fabs(sn) * hh + 1.0f;
  const float ey = std::fabs(sn) * hw + std::fabs(c) * hh + 1.0f;
  const Box b = t.around(s.x, s.y, ex, ey);
  const bool upright = std::fabs(sn) < 1e-6f && c > 0.0f;
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - s.y;
    if (upright && std::fabs(dy) <= hh - rr) {
      // upright and between the corners: the edge distance is that of a plain box,
      // and a vertical gradient is one colour along the row
      const Color rowColour = s.gradient == Gradient::Vertical ? shade(s, (hh - dy) / (2.0f * hh)) : s.fill;
      const float ody = std::fabs(dy) - hh;
      for (int ix = b.x0; ix < b.x1; ++ix) {
        const float qx = t.sx(ix) - s.x;
        const float cov = clamp01(0.5f - std::max(std::fabs(qx) - hw, ody));
        if (cov <= 0.0f) continue;
        if (s.gradient == Gradient::Radial) {
          const float u = qx / hw, v = dy / hh;
          t.put(ix, iy, shade(s, std::sqrt(u * u + v * v)), cov, s.blend);
        } else {
          t.put(ix, iy, rowColour, cov, s.blend);
        }
      }
      continue;
    }
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float qx = c * dx + sn * dy, qy = -sn * dx + c * dy;
      const float ox = std::fabs(qx) - hw + rr, oy = std::fabs(qy) - hh + rr;
      const float mx = std::max(ox, 0.0f), my = std::max(oy, 0.0f);
      const float sd = std::sqrt(mx * mx + my * my) + std::min(std::max(ox, oy), 0.0f) - rr;
      const float cov = clamp01(0.5f - sd);
      if (cov <= 0.0f) continue;
      float g = 0;
      if (s.gradient == Gradient::Vertical) {
        g = (hh - qy) / (2.0f * hh);
      } else if (s.gradient == Gradient::Radial) {
        const float u = qx / hw, v = qy / hh;
        g = std::sqrt(u * u + v * v);
      }
      t.put(ix, iy, shade(s, g), cov, s.blend);
    }
  }
}

void paintGlow(Target& t, const Shape& s) {
  const float r = s.r;
  if (!(r > 0.0f)) return;
  // a bright core with a long soft tail, (1 - d)^2, looked up by squared distance
  static const std::array<float, 1025> falloff = [] {
    std::array<float, 1025> f{};
    for (size_t i = 0; i < f.size(); ++i) {
      const float d = std::sqrt(static_cast<float>(i) / 1024.0f);
      f[i] = (1.0f - d) * (1.0f - d);
    }
    return f;
  }();
  const Box b = t.around(s.x, s.y, r, r);
  const float inv2 = 1024.0f / (r * r);
  for (int iy = b.y0; iy < b.y1; ++iy) {
    int x0 = 0, x1 = 0;
    if (!rowSpan(t, b, iy, s.x, s.y, r, x0, x1)) continue;
    const float dy = t.sy(iy) - s.y;
    for (int ix = x0; ix < x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float q = (dx * dx + dy * dy) * inv2;
      if (!(q < 1024.0f)) continue;
      const float k = falloff[static_cast<size_t>(q)];
      // mix(fill2, fill, k), spelled out: this loop covers whole backdrops
      const Color c{s.fill2.r + (s.fill.r - s.fill2.r) * k, s.fill2.g + (s.fill.g - s.fill2.g) * k,
                    s.fill2.b + (s.fill.b - s.fill2.b) * k, s.fill2.a + (s.fill.a - s.fill2.a) * k};
      t.put(ix, iy, c, 1.0f, s.blend);
    }
  }
}

// --- coverage masks: polygons and strokes ---

// A coverage mask over a pixel rectangle of the target.
struct Mask {
  Box box;
  std::vector<float> v;  // box.w() x box.h(), row major
};

// Adds the signed area that edge p0 -> p1 leaves to its right, row by row, into an
// accumulation buffer (each row's running sum is the coverage). Points are in mask
// pixels; x must already lie in [0, w].
void accumulateEdge(std::vector<float>& acc, int stride, int rows, Vec2 p0, Vec2 p1) {
  if (p0.y == p1.y) return;
  float dir = 1.0f;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    dir = -1.0f;
  }
  const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
  const int yStart = std::max(0, clampToInt(std::floor(p0.y), -1, rows));
  const int yEnd = std::min(rows, clampToInt(std::ceil(p1.y), -1, rows));
  for (int y = yStart; y < yEnd; ++y) {
    const float ya = std::max(static_cast<float>(y), p0.y);
    const float yb = std::min(static_cast<float>(y + 1), p1.y);
    const float dy = yb - ya;
    if (dy <= 0.0f) continue;
    const float xa = p0.x + (ya - p0.y) * dxdy, xb = p0.x + (yb - p0.y) * dxdy;
    const float d = dy * dir;
    float* row = acc.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    const float loF = std::floor(lo);
    const int loI = static_cast<int>(loF);
    const int hiI = static_cast<int>(std::ceil(hi));
    if (hiI <= loI + 1) {
      // the edge stays within one pixel column of this row
      const float xm = 0.5f * (xa + xb) - loF;
      row[loI] += d * (1.0f - xm);
      row[loI + 1] += d * xm;
      continue;
    }
    const float s = 1.0f / (hi - lo);
    const float f0 = lo - loF;
    const float a0 = 0.5f * s * (1.0f - f0) * (1.0f - f0);
    const float f1 = hi - std::ceil(hi) + 1.0f;
    const float am = 0.5f * s * f1 * f1;
    row[loI] += d * a0;
    if (hiI == loI + 2) {
      row[loI + 1] += d * (1.0f - a0 - am);
    } else {
      const float a1 = s * (1.5f - f0);
      row[loI + 1] += d * (a1 - a0);
      for (int x = loI + 2; x < hiI - 1; ++x) row[x] += d * s;
      const float a2 = a1 + static_cast<float>(hiI - loI - 3) * s;
      row[hiI - 1] += d * (1.0f - a2 - am);
    }
    row[hiI] += d * am;
  }
}

Mask polygonMask(const Target& t, const std::vector<Vec2>& pts) {
  Mask m;
  if (pts.size() < 3) return m;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec2& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return m;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  m.box = t.box(x0, y0, x1, y1);
  if (m.box.empty()) return m;
  const int bw = m.box.w(), bh = m.box.h();
  const int stride = bw + 2;
  std::vector<float> acc(static_cast<size_t>(stride) * static_cast<size_t>(bh), 0.0f);
  const float ox = static_cast<float>(m.box.x0), oy = static_cast<float>(m.box.y0);
  auto local = [&](const Vec2& p) {
    return Vec2{std::clamp(t.toPxX(p.x) - ox, 0.0f, static_cast<float>(bw)), t.toPxY(p.y) - oy};
  };
  for (size_t i = 0; i < pts.size(); ++i)
    accumulateEdge(acc, stride, bh, local(pts[i]), local(pts[(i + 1) % pts.size()]));
  m.v.assign(static_cast<size_t>(bw) * static_cast<size_t>(bh), 0.0f);
  for (int y = 0; y < bh; ++y) {
    float sum = 0;
    const float* row = acc.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    float* out = m.v.data() + static_cast<size_t>(y) * static_cast<size_t>(bw);
    for (int x = 0; x < bw; ++x) {
      sum += row[x];
      out[x] = std::min(1.0f, std::fabs(sum));
    }
  }
  return m;
}

Mask strokeMask(const Target& t, const std::vector<Vec2>& pts, float thickness) {
  Mask m;
  if (pts.size() < 2 || !(thickness > 0.0f)) return m;
  const float hw = std::max(thickness, 1.0f) * 0.5f;
  const float fade = std::min(thickness, 1.0f);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec2& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return m;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  m.box = t.box(x0 - hw - 1.0f, y0 - hw - 1.0f, x1 + hw + 1.0f, y1 + hw + 1.0f);
  if (m.box.empty()) return m;
  const int bw = m.box.w();
  m.v.assign(static_cast<size_t>(bw) * static_cast<size_t>(m.box.h()), 0.0f);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[i + 1];
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    const Box sb = t.box(std::min(a.x, b.x) - hw - 1.0f, std::min(a.y, b.y) - hw - 1.0f,
                         std::max(a.x, b.x) + hw + 1.0f, std::max(a.y, b.y) + hw + 1.0f);
    for (int iy = sb.y0; iy < sb.y1; ++iy) {
      const float py = t.sy(iy);
      for (int ix = sb.x0; ix < sb.x1; ++ix) {
        const float px = t.sx(ix);
        float u = len2 > 0.0f ? ((px - a.x) * ex + (py - a.y) * ey) / len2 : 0.0f;
        u = clamp01(u);
        const float dx = px - (a.x + ex * u), dy = py - (a.y + ey * u);
        const float cov = clamp01(hw + 0.5f - std::sqrt(dx * dx + dy * dy)) * fade;
        float& cell = m.v[static_cast<size_t>(iy - m.box.y0) * static_cast<size_t>(bw) +
                          static_cast<size_t>(ix - m.box.x0)];
        cell = std::max(cell, cov);
      }
    }
  }
  return m;
}

// Paints a mask with the shape's colour; gradients run over the points' extent.
void paintMask(Target& t, const Shape& s, const Mask& m) {
  if (m.box.empty() || m.v.empty()) return;
  float top = -1e30f, bottom = 1e30f, cx = 0, cy = 0, radius = 0;
  if (s.gradient != Gradient::None && !s.points.empty()) {
    float x0 = 1e30f, x1 = -1e30f;
    for (const Vec2& p : s.points) {
      top = std::max(top, p.y);
      bottom = std::min(bottom, p.y);
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
    }
    cx = (x0 + x1) * 0.5f;
    cy = (top + bottom) * 0.5f;
    for (const Vec2& p : s.points) radius = std::max(radius, std::hypot(p.x - cx, p.y - cy));
  }
  const int bw = m.box.w();
  for (int iy = m.box.y0; iy < m.box.y1; ++iy) {
    const float* row = m.v.data() + static_cast<size_t>(iy - m.box.y0) * static_cast<size_t>(bw);
    for (int ix = m.box.x0; ix < m.box.x1; ++ix) {
      const float cov = row[ix - m.box.x0];
      if (cov <= 0.0f) continue;
      float g = 0;
      if (s.gradient == Gradient::Vertical) {
        g = top > bottom ? (top - t.sy(iy)) / (top - bottom) : 0.0f;
      } else if (s.gradient == Gradient::Radial) {
        g = radius > 0.0f ? std::hypot(t.sx(ix) - cx, t.sy(iy) - cy) / radius : 0.0f;
      }
      t.put(ix, iy, shade(s, g), cov, s.blend);
    }
  }
}

// --- seeded details ---

// Soft patches and fine speckles of fill (dark) and fill2 (light) over a disc;
// `thickness` is the share of the disc the speckles cover (0..1).
void paintNoise(Target& t, const Shape& s) {
  const float r = s.r;
  if (!(r > 0.0f)) return;
  const float density = clamp01(s.thickness);
  const Box b = t.around(s.x, s.y, r + 1.0f, r + 1.0f);
  const float scale = 4.0f / r;
  // broad mottling, so the surface is not one flat colour
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - s.y;
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float cov = clamp01(r + 0.5f - std::sqrt(dx * dx + dy * dy));
      if (cov <= 0.0f) continue;
      const float n = fbm(dx * scale, dy * scale, s.seed);
      const float dark = smoothstep(0.5f, 0.22f, n), light = smoothstep(0.52f, 0.8f, n);
      if (dark > 0.0f) t.put(ix, iy, s.fill, cov * dark * 0.7f, s.blend);
      if (light > 0.0f) t.put(ix, iy, s.fill2, cov * light * 0.6f, s.blend);
    }
  }
  // speckles
  Rng rng(s.seed ^ 0xA5A5A5u);
  const float grain = std::max(1.0f, r / 90.0f);
  const float meanArea = kPi * (0.9f * grain) * (0.9f * grain);
  const int count = std::min(20000, static_cast<int>(density * kPi * r * r / meanArea));
  for (int i = 0; i < count; ++i) {
    const float ang = rng.uniform(0.0f, 2.0f * kPi);
    const float dist = std::sqrt(rng.uniform()) * r;
    const float px = s.x + std::cos(ang) * dist, py = s.y + std::sin(ang) * dist;
    const float pr = rng.uniform(0.5f, 1.2f) * grain;
    const Color& c = rng.uniform() < 0.5f ? s.fill : s.fill2;
    const float alpha = rng.uniform(0.2f, 0.75f);
    const Box sb = t.around(px, py, pr + 1.0f, pr + 1.0f);
    for (int iy = sb.y0; iy < sb.y1; ++iy) {
      const float dy = t.sy(iy) - py;
      for (int ix = sb.x0; ix < sb.x1; ++ix) {
        const float dx = t.sx(ix) - px;
        const float ox = t.sx(ix) - s.x, oy = t.sy(iy) - s.y;
        const float inside = clamp01(r + 0.5f - std::sqrt(ox * ox + oy * oy));
        const float cov = clamp01(pr + 0.5f - std::sqrt(dx * dx + dy * dy)) * inside * alpha;
        if (cov > 0.0f) t.put(ix, iy, c, cov, s.blend);
      }
    }
  }
}

// A soft round dot of light (gaussian), drawn additively.
void lightDot(Target& t, float x, float y, float sigma, const Color& c) {
  const float reach = sigma * 3.0f;
  const Box b = t.around(x, y, reach, reach);
  const float k = -0.5f / (sigma * sigma);
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - y;
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - x;
      const float v = std::exp((dx * dx + dy * dy) * k);
      if (v > 0.004f) t.put(ix, iy, c, v, Blend::Add);
    }
  }
}

// `count` stars over the whole sprite: most faint points, a few bright ones with a
// halo and a four-point sparkle. Colours vary a little around fill, cool to warm.
void paintStars(Target& t, const Shape& s) {
  Rng rng(s.seed);
  const float hw = static_cast<float>(t.w()) * 0.5f, hh = static_cast<float>(t.h()) * 0.5f;
  const int count = std::clamp(s.count, 0, 20000);
  for (int i = 0; i < count; ++i) {
    const float x = rng.uniform(-hw, hw), y = rng.uniform(-hh, hh);
    const float u = rng.uniform();
    const float bright = u * u * u;
    const float temp = rng.uniform(-1.0f, 1.0f);
    Color c = s.fill;
    const Color cool{0.72f, 0.84f, 1.0f, c.a}, warm{1.0f, 0.88f, 0.7f, c.a};
    c = mix(c, temp < 0 ? cool : warm, std::fabs(temp) * 0.35f);
    c.a = s.fill.a * (0.25f + 0.75f * bright);
    lightDot(t, x, y, 0.45f + 0.75f * bright, c);
    if (bright > 0.55f) {
      const float k = (bright - 0.55f) / 0.45f;
      Color halo = c;
      halo.a = c.a * 0.18f;
      lightDot(t, x, y, 2.0f + 3.0f * k, halo);
      // the sparkle: two thin crossing rays that fade to their tips
      const float len = 3.0f + 9.0f * k;
      const Box b = t.around(x, y, len, len);
      for (int iy = b.y0; iy < b.y1; ++iy) {
        const float dy = t.sy(iy) - y;
        for (int ix = b.x0; ix < b.x1; ++ix) {
          const float dx = t.sx(ix) - x;
          const float h = std::exp(-dy * dy * 2.0f) * std::max(0.0f, 1.0f - std::fabs(dx) / len);
          const float v = std::exp(-dx * dx * 2.0f) * std::max(0.0f, 1.0f - std::fabs(dy) / len);
          const float a = std::max(h * h, v * v) * 0.7f;
          if (a > 0.004f) t.put(ix, iy, c, a, Blend::Add);
        }
      }
    }
  }
}

// Craters on a lit ball (light from the upper left): each a darker floor whose
// sunward side lies in the rim's shadow, and a rim that catches the light on its far
// wall. Craters near the limb are foreshortened. fill is the dark, fill2 the light.
void paintCraters(Target& t, const Shape& s) {
  const float R = s.r;
  if (!(R > 0.0f)) return;
  Rng rng(s.seed);
  const float lx = -0.70710678f, ly = 0.70710678f;
  const int count = std::clamp(s.count, 0, 2000);
  for (int i = 0; i < count; ++i) {
    const float u = rng.uniform();
    const float cr = std::max(2.5f, R * (0.07f + 0.15f * u * u));
    float px = 0, py = 0;
    const float room = std::max(0.0f, R - cr * 1.05f);
    for (int tries = 0; tries < 16; ++tries) {
      px = rng.uniform(-room, room);
      py = rng.uniform(-room, room);
      if (px * px + py * py <= room * room) break;
    }
    const float dist = std::sqrt(px * px + py * py);
    const float rel = dist / R;
    const float squash = std::sqrt(std::max(0.2f, 1.0f - rel * rel));
    const float nx = dist > 1e-4f ? px / dist : 1.0f, ny = dist > 1e-4f ? py / dist : 0.0f;
    const float cx = s.x + px, cy = s.y + py;
    const float minor = cr * squash;
    const float depth = rng.uniform(0.75f, 1.0f);
    const Box b = t.around(cx, cy, cr + 1.5f, cr + 1.5f);
    for (int iy = b.y0; iy < b.y1; ++iy) {
      const float dy = t.sy(iy) - cy;
      for (int ix = b.x0; ix < b.x1; ++ix) {
        const float dx = t.sx(ix) - cx;
        const float along = dx * nx + dy * ny, across = -dx * ny + dy * nx;
        const float ea = along / minor, eb = across / cr;
        const float e = std::sqrt(ea * ea + eb * eb);
        const float outer = clamp01(0.5f - (e - 1.0f) * minor);
        if (outer <= 0.0f) continue;
        const float len = std::sqrt(dx * dx + dy * dy) + 1e-4f;
        const float facing = (dx * lx + dy * ly) / len;  // 1 = towards the light
        const float rim = smoothstep(0.55f, 0.8f, e);
        const float floorA = outer * (1.0f - rim) * depth * (0.6f + 0.4f * std::max(0.0f, facing) * std::min(1.0f, e * 1.6f));
        t.put(ix, iy, s.fill, floorA, Blend::Normal);
        const float lit = outer * rim * (0.2f + 0.8f * std::max(0.0f, -facing));
        t.put(ix, iy, s.fill2, lit, Blend::Normal);
        const float shadow = outer * rim * 0.6f * std::max(0.0f, facing);
        t.put(ix, iy, s.fill, shadow, Blend::Normal);
      }
    }
  }
}

// Gas-giant bands: `count` latitude bands of fill/fill2 tones, crowded towards the
// poles as on a sphere, with wavy turbulent edges and fine streaks.
void paintBands(Target& t, const Shape& s) {
  const float R = s.r;
  const int count = std::clamp(s.count, 1, 64);
  if (!(R > 0.0f)) return;
  Rng rng(s.seed);
  std::vector<float> edges(static_cast<size_t>(count) + 1);
  std::vector<float> tone(static_cast<size_t>(count));
  edges[0] = -1.0f;
  edges[static_cast<size_t>(count)] = 1.0f;
  for (int i = 1; i < count; ++i)
    edges[static_cast<size_t>(i)] =
        -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(count) + rng.uniform(-0.3f, 0.3f) / static_cast<float>(count);
  for (int i = 0; i < count; ++i)
    tone[static_cast<size_t>(i)] = (i % 2 == 0) ? rng.uniform(0.0f, 0.35f) : rng.uniform(0.6f, 1.0f);
  const float a1 = rng.uniform(0.015f, 0.04f), f1 = rng.uniform(2.0f, 4.0f), p1 = rng.uniform(0.0f, 6.283f);
  const float a2 = rng.uniform(0.008f, 0.02f), f2 = rng.uniform(5.0f, 9.0f), p2 = rng.uniform(0.0f, 6.283f);
  const float soft = 0.6f / static_cast<float>(count);
  const Box b = t.around(s.x, s.y, R + 1.0f, R + 1.0f);
  for (int iy = b.y0; iy < b.y1; ++iy) {
    const float dy = t.sy(iy) - s.y;
    for (int ix = b.x0; ix < b.x1; ++ix) {
      const float dx = t.sx(ix) - s.x;
      const float cov = clamp01(R + 0.5f - std::sqrt(dx * dx + dy * dy));
      if (cov <= 0.0f) continue;
      const float u = dx / R, v = dy / R;
      const float turb = fbm(u * 3.0f, v * 14.0f, s.seed) - 0.5f;
      const float lat = v + a1 * std::sin(u * f1 * kPi + p1 + v * 3.0f) + a2 * std::sin(u * f2 * kPi + p2 - v * 9.0f) +
                        turb * 0.06f;
      const float L = std::asin(std::clamp(lat, -1.0f, 1.0f)) * (2.0f / kPi);
      int k = 0;
      while (k + 1 < count && L >= edges[static_cast<size_t>(k) + 1]) ++k;
      float g = tone[static_cast<size_t>(k)];
      const float dl = L - edges[static_cast<size_t>(k)], du = edges[static_cast<size_t>(k) + 1] - L;
      if (du < soft && k + 1 < count)
        g += (tone[static_cast<size_t>(k) + 1] - g) * 0.5f * (1.0f - du / soft);
      else if (dl < soft && k > 0)
        g += (tone[static_cast<size_t>(k) - 1] - g) * 0.5f * (1.0f - dl / soft);
      g = clamp01(g + 0.07f * std::sin(L * static_cast<float>(count) * 9.0f + turb * 8.0f));
      t.put(ix, iy, mix(s.fill, s.fill2, g), cov, s.blend);
    }
  }
}

void paintShape(Target& t, const Shape& s) {
  switch (s.kind) {
    case ShapeKind::Circle: paintCircle(t, s); break;
    case ShapeKind::Ellipse: paintEllipse(t, s); break;
    case ShapeKind::Ring: paintRing(t, s); break;
    case ShapeKind::Rect: paintRect(t, s); break;
    case ShapeKind::Polygon: paintMask(t, s, polygonMask(t, s.points)); break;
    case ShapeKind::Polyline: paintMask(t, s, strokeMask(t, s.points, s.thickness)); break;
    case ShapeKind::Glow: paintGlow(t, s); break;
    case ShapeKind::Noise: paintNoise(t, s); break;
    case ShapeKind::Stars: paintStars(t, s); break;
    case ShapeKind::Craters: paintCraters(t, s); break;
    case ShapeKind::Bands: paintBands(t, s); break;
  }
}

}  // namespace

PaintSize paintSize(const eng::SpriteDesc& desc) noexcept {
  return {std::clamp(desc.width, 1, kMaxSpriteSide), std::clamp(desc.height, 1, kMaxSpriteSide)};
}

void paintRows(const eng::SpriteDesc& desc, int y0, int y1, PixelLayout layout, uint8_t* out, size_t stride) {
  const PaintSize size = paintSize(desc);
  y0 = std::clamp(y0, 0, size.height);
  y1 = std::clamp(y1, y0, size.height);
  if (y0 == y1) return;
  // the empty pixels of a straight picture look at the rows next to theirs
  const int extra = layout == PixelLayout::StraightRgba ? 1 : 0;
  Target t(size.width, size.height, std::max(0, y0 - extra), std::min(size.height, y1 + extra));
  for (const Shape& s : desc.shapes) paintShape(t, s);
  t.finish(y0, y1, layout, out, stride);
}

Pixmap paintSprite(const eng::SpriteDesc& desc) {
  const PaintSize size = paintSize(desc);
  Pixmap out;
  out.width = size.width;
  out.height = size.height;
  out.rgba.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4, 0);
  paintRows(desc, 0, size.height, PixelLayout::StraightRgba, out.rgba.data(), static_cast<size_t>(size.width) * 4);
  return out;
}

bool isAdditive(const eng::SpriteDesc& desc) noexcept {
  if (desc.shapes.empty()) return false;
  return std::all_of(desc.shapes.begin(), desc.shapes.end(), [](const Shape& s) { return s.blend == Blend::Add; });
}

}  // namespace front
