// The pairs of trigger shapes that overlap in one physics step.
#include "engine/Overlaps.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool overlap(const WorldShape& a, const WorldShape& b) {
  if (a.circle && b.circle) {
    const float dx = a.cx - b.cx, dy = a.cy - b.cy, rr = a.r + b.r;
    return dx * dx + dy * dy <= rr * rr;
  }
  if (!a.circle && !b.circle)
    return std::fabs(a.cx - b.cx) <= a.hw + b.hw && std::fabs(a.cy - b.cy) <= a.hh + b.hh;
  const WorldShape& c = a.circle ? a : b;
  const WorldShape& r = a.circle ? b : a;
  // std::clamp's own comparisons, spelled out: a box of negative size (lower bound
  // above the upper) is outside what std::clamp allows
  const auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : hi < v ? hi : v; };
  const float qx = clamp(c.cx, r.cx - r.hw, r.cx + r.hw);
  const float qy = clamp(c.cy, r.cy - r.hh, r.cy + r.hh);
  const float dx = c.cx - qx, dy = c.cy - qy;
  return dx * dx + dy * dy <= c.r * c.r;
}

namespace {

// How far a shape reaches up and down from its centre. Whatever the signs, two shapes
// that pass the overlap test lie no further apart in y than the sum of their reaches
// (up to rounding, which the margin below covers).
float reach(const WorldShape& s) { return std::fabs(s.circle ? s.r : s.hh); }

// Beyond this the squares of the overlap test may overflow, and below the margin's
// absolute part they vanish: such a shape is tested against every other one.
constexpr float kSweepLimit = 1e18f;

struct Span {
  float lo, hi;
  uint32_t i;
};

// The bodies of one layer and mask: those that can meet a body can be told from its
// class alone, so shots are never tested against shots.
struct Class {
  uint32_t layer = 0, mask = 0;
  std::vector<Span> spans;      // the members within the sweep's reach, in order
  std::vector<uint32_t> loose;  // the members beyond it, in order
  bool sorted = false;          // spans sorted by their lower ends
  void sort() {
    if (sorted) return;
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    sorted = true;
  }
};

}  // namespace

void overlappingPairs(std::span<const Body> bodies, std::vector<std::pair<uint32_t, uint32_t>>& out) {
  out.clear();
  thread_local std::vector<Class> classes;  // kept for their room
  size_t used = 0;
  size_t last = 0;  // bodies of a class tend to come together
  const auto n = static_cast<uint32_t>(bodies.size());
  for (uint32_t i = 0; i < n; ++i) {
    const Body& body = bodies[i];
    size_t k = last;
    if (k >= used || classes[k].layer != body.layer || classes[k].mask != body.mask) {
      k = 0;
      while (k < used && (classes[k].layer != body.layer || classes[k].mask != body.mask)) ++k;
      if (k == used) {
        if (used == classes.size()) classes.emplace_back();
        Class& c = classes[k];
        c.layer = body.layer;
        c.mask = body.mask;
        c.spans.clear();
        c.loose.clear();
        c.sorted = false;
        ++used;
      }
      last = k;
    }
    Class& c = classes[k];
    const WorldShape& s = body.shape;
    const float e = reach(s);
    if (!(std::fabs(s.cy) <= kSweepLimit && e <= kSweepLimit)) {  // NaN fails too
      c.loose.push_back(i);
      continue;
    }
    // The margin is far wider than any rounding in the test (a float carries about
    // 7 digits) and covers squares that vanish below 1e-19.
    const float m = (std::fabs(s.cy) + e) * 1e-4f + 1e-18f;
    c.spans.push_back({s.cy - e - m, s.cy + e + m, i});
  }
  const auto test = [&](uint32_t i, uint32_t j) {
    if (i > j) std::swap(i, j);
    if (bodies[i].owner != bodies[j].owner && overlap(bodies[i].shape, bodies[j].shape)) out.emplace_back(i, j);
  };
  for (size_t p = 0; p < used; ++p)
    for (size_t q = p; q < used; ++q) {
      Class& x = classes[p];
      Class& y = classes[q];
      if (!((x.layer & y.mask) || (y.layer & x.mask))) continue;
      if (p == q) {
        // a class meeting itself: a sweep over its members sorted by their lower ends,
        // each against those that start before it ends
        x.sort();
        for (size_t a = 0; a < x.spans.size(); ++a)
          for (size_t b = a + 1; b < x.spans.size() && x.spans[b].lo <= x.spans[a].hi; ++b)
            test(x.spans[a].i, x.spans[b].i);
        // a loose member meets every other member, two loose ones once
        for (size_t a = 0; a < x.loose.size(); ++a) {
          for (const Span& v : x.spans) test(x.loose[a], v.i);
          for (size_t b = a + 1; b < x.loose.size(); ++b) test(x.loose[a], x.loose[b]);
        }
        continue;
      }
      // two classes: each member of the larger against the smaller one's members
      // sorted by their lower ends, up to the first that starts after it ends
      Class& big = x.spans.size() >= y.spans.size() ? x : y;
      Class& small = &big == &x ? y : x;
      small.sort();
      const Span* const first = small.spans.data();
      const Span* const end = first + small.spans.size();
      for (const Span& u : big.spans)
        for (const Span* v = first; v != end && v->lo <= u.hi; ++v) {
          if (v->hi < u.lo) continue;
          test(u.i, v->i);
        }
      // a loose member meets every member of the other class
      for (const uint32_t i : x.loose) {
        for (const Span& v : y.spans) test(i, v.i);
        for (const uint32_t j : y.loose) test(i, j);
      }
      for (const uint32_t j : y.loose)
        for (const Span& u : x.spans) test(u.i, j);
    }
  std::sort(out.begin(), out.end());
}

}  // namespace eng
