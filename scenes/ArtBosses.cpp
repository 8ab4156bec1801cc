// The thirty bosses (ten families in three ever fiercer variants), their clear-panel
// pictures and markers, the death burst, and the eleven stage monsters.
#include <cmath>
#include <mutex>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// Paints the bosses, the pictures derived from them and the stage monsters as vector shapes on a
// Canvas centred at the origin with y pointing up. The functions at the bottom clamp the index,
// form a string key and pass cached() a builder; buildBoss picks a painter by family and scales it
// by variant. Shapes are laid from back to front, so the order of calls decides what hides what.
// Portraits, badges and markers embed the sprite that boss() returns, so cached() is entered again
// while one of its builders runs. Random details come from locally seeded generators, with no
// random state shared between pictures.
const Color kInk = hex(0x140c1c);

// Colours are plain 0xRRGGBB numbers that hex() turns into a Color while drawing. Not every
// painter reads all four: the crystal golem lights its eyes with accent and ignores eye, the skull
// moon ignores accent, and the vortex ignores dark. The portraits, badges and markers reuse main
// and accent, so a change here recolours those too.
struct Palette {
  uint32_t main, dark, accent, eye;
};

// Families in boss order: boss i is family i % 10 in variant i / 10.
constexpr Palette kBossPalettes[kBosses] = {
    {0xe0583a, 0x6a1a10, 0xffb040, 0xffe040},  // 0 angry lava planet
    {0xa8b4c4, 0x4a5668, 0xff8a20, 0xff3a2a},  // 1 mech
    {0xfff0ec, 0xd07a80, 0xff3a3a, 0xe02a2a},  // 2 eye
    {0x5ae8ff, 0x1a6aa0, 0xe0ffff, 0xffffff},  // 3 crystal golem
    {0xff8ad0, 0x9a2a80, 0xfff0fa, 0x3a0a30},  // 4 space jelly
    {0xeee6d2, 0x8a8068, 0x60ff60, 0x60ff60},  // 5 skull moon
    {0xff9a30, 0x3a1004, 0xffe0a0, 0xff6a10},  // 6 black hole
    {0xe04a3a, 0x701410, 0xffd060, 0xffe040},  // 7 dragon
    {0xffc030, 0xe0500a, 0xfff6c0, 0x7a1a00},  // 8 sun demon
    {0xb8c0d0, 0x3a4458, 0xff3a3a, 0xff3a3a},  // 9 fortress
    {0x6ac8ff, 0x1a4a90, 0xe8fbff, 0x2a2aff},  // 10 frozen planet
    {0x2a4a80, 0x101a30, 0x3ae8ff, 0x3ae8ff},  // 11 navy mech
    {0xfff4e0, 0x9a8050, 0x40e060, 0x10a040},  // 12 green eye
    {0xff6ad0, 0x8a1a80, 0xffe0fa, 0xffffff},  // 13 rose crystal
    {0x2a5ad0, 0x0a1a50, 0x8ad8ff, 0xffe040},  // 14 kraken
    {0x2a2a34, 0x0a0a10, 0xff3a2a, 0xff3a2a},  // 15 obsidian skull
    {0x3ae0ff, 0x04202a, 0xe0ffff, 0x3affff},  // 16 blue vortex
    {0x2ab0a0, 0x0a4a44, 0xe0ffa0, 0xfff040},  // 17 sea dragon
    {0x7ad8ff, 0x2a6ae0, 0xf0fcff, 0x0a2a6a},  // 18 blue star
    {0xb07a4a, 0x4a2810, 0xffa020, 0xffd040},  // 19 rust fortress
    {0x8ae04a, 0x2a6a10, 0xf0ff80, 0xff3ab0},  // 20 toxic planet
    {0x2a2a30, 0x0a0a10, 0xffd040, 0xffd040},  // 21 black-gold mech
    {0xf8e8ff, 0x8a4ab0, 0xb04aff, 0x6a10c0},  // 22 crowned eye
    {0x40f090, 0x0a6a3a, 0xf0fff0, 0xffffff},  // 23 emerald golem
    {0xfff0b0, 0xc09a30, 0xffffff, 0x4a2a00},  // 24 cosmic jelly
    {0xffd860, 0x9a6a10, 0x50c8ff, 0x50c8ff},  // 25 golden skull
    {0xe050ff, 0x1a0428, 0xffd8ff, 0xff60ff},  // 26 violet vortex
    {0x6a3ab0, 0x1a0a3a, 0xff60e0, 0xff60e0},  // 27 void dragon
    {0xf0e0ff, 0x9a4aff, 0xffffff, 0x3a0a6a},  // 28 white-violet star
    {0x5ac870, 0x1a4a2a, 0xc8ff40, 0xc8ff40},  // 29 alien mothership
};

// --- face parts ---
void eye(Canvas& c, float x, float y, float r, Color iris, float look = -0.3f, bool slit = false) {
  // The outline grows with the eye but stays at least 2 px wide: a radius of 14 would give 1.68
  // and gets 2, while a radius of 44 gets about 5.3.
  c.circleO(x, y, r, hex(0xffffff), hex(0xe0d8e0), kInk, std::max(2.0f, r * 0.12f));
  // A negative look moves the iris to the left, the way these creatures face. With look -0.5 it
  // shifts by 0.225 r, and with its own radius of 0.58 r it reaches 0.8 r, still inside the white.
  // A look much beyond 0.9 in size would push it over the rim.
  const float ix = x + look * r * 0.45f, iy = y - r * 0.05f;
  c.circleV(ix, iy, r * 0.58f, tint(iris, 0.35f), shade(iris, 0.6f));
  // The slit pupil is four times as tall as it is wide; the round one has a radius of 0.28 r. Both
  // sit at the iris centre, so they follow look.
  if (slit)
    c.ellipse(ix, iy, r * 0.12f, r * 0.48f, hex(0x0a0408));
  else
    c.circle(ix, iy, r * 0.28f, hex(0x0a0408));
  // The highlight comes last because it overlaps the pupil as well as the iris.
  c.circle(ix - r * 0.2f, iy + r * 0.22f, r * 0.14f, hex(0xffffff, 0.95f));
}

// A lit eye without a white: a halo reaching 2.4 r, a dark ellipse, then a smaller coloured one.
// The dark rim is what the smaller ellipse leaves uncovered, 0.18 r at the sides and 0.17 r above
// and below, so it looks even all round.
void glowEye(Canvas& c, float x, float y, float r, Color col) {
  c.glow(x, y, r * 2.4f, alpha(col, 0.7f));
  c.ellipse(x, y, r, r * 0.75f, kInk);
  c.ellipseV(x, y, r * 0.82f, r * 0.58f, tint(col, 0.6f), col);
  c.circle(x - r * 0.25f, y, r * 0.22f, hex(0xffffff));
}

// w is half the brow's length, and the right end is thicker than the left. A positive angle turns
// it counterclockwise. For a scowl the left brow takes a negative angle and the right one a
// positive angle, which lowers both inner ends.
void brow(Canvas& c, float x, float y, float w, float angleDeg) {
  c.poly(xform({{-w, -w * 0.12f}, {w, -w * 0.2f}, {w * 0.9f, w * 0.25f}, {-w, w * 0.18f}}, 1, 1, angleDeg, x, y), kInk);
}

// A grin of pointed teeth, centred at (x, y).
void fangs(Canvas& c, float x, float y, float w, float h, Color mouth) {
  // w is half the mouth's width. The corners lie at 0.3 h above y and the middle of the upper edge
  // at only 0.05 h, so the lip sags and the shape reads as a grin.
  const Points m{{x - w, y + h * 0.3f}, {x - w * 0.5f, y - h * 0.6f}, {x + w * 0.5f, y - h * 0.6f},
                 {x + w, y + h * 0.3f}, {x, y + h * 0.05f}};
  c.polyO(m, shade(mouth, 1.2f), shade(mouth, 0.5f), kInk, 3);
  const int n = 5;
  for (int i = 0; i < n; ++i) {
    // Tooth centres are taken at the middle of five equal slots, t = 0.1, 0.3, 0.5, 0.7 and 0.9,
    // which puts them at -0.68 w, -0.34 w, 0, 0.34 w and 0.68 w from x.
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const float tx = x - w * 0.85f + 1.7f * w * t;
    // The two minus signs in the middle term cancel, so distance from the centre raises a tooth.
    // The middle tooth gets y + 0.05 h and the outermost ones y + 0.45 h, which bends the row
    // upwards along the grin.
    const float ty = y + h * 0.3f - std::fabs(t - 0.5f) * -0.5f * h - h * 0.25f * (1 - std::fabs(2 * t - 1));
    c.poly({{tx - w * 0.14f, ty + h * 0.05f}, {tx + w * 0.14f, ty + h * 0.05f}, {tx, ty - h * 0.35f}}, hex(0xfffaf0));
  }
  // The three lower teeth point up from just above the mouth's bottom edge at y - 0.6 h, and stand
  // at -0.4 w, 0 and 0.4 w.
  for (int i = 0; i < 3; ++i) {
    const float tx = x - w * 0.4f + w * 0.4f * static_cast<float>(i);
    c.poly({{tx - w * 0.12f, y - h * 0.55f}, {tx + w * 0.12f, y - h * 0.55f}, {tx, y - h * 0.2f}}, hex(0xf0e8dc));
  }
}

// A tapering tentacle along a wavy path.
void tentacle(Canvas& c, Vec2 root, float dirDeg, float len, float r0, float wave, Color a, Color b, int seg = 14) {
  // The centre line is worked out once and then walked twice, so ink and colour lie on exactly the
  // same points. seg must be at least 1, since it divides; it must also grow with the length, or
  // the circles separate into beads.
  Points path;
  for (int i = 0; i <= seg; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(seg);
    const float d = dirDeg * kPi / 180.0f;
    // The sideways swing is multiplied by t, so it is zero at the root and the tentacle stays
    // attached where the caller put it. At the tip sin(5) is about -0.96, so a wave of 18 ends
    // roughly 17 px off the straight line.
    const float side = std::sin(t * 5.0f) * wave * t;
    path.push_back({root.x + len * t * std::cos(d) - side * std::sin(d), root.y + len * t * std::sin(d) + side * std::cos(d)});
  }
  // All ink circles are laid before any coloured one. In a single loop the ink of each circle
  // would cut a dark arc into the colour of the one before it.
  for (int i = 0; i <= seg; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(seg);
    c.circle(path[i].x, path[i].y, r0 * (1 - 0.8f * t) + 2.5f, kInk);
  }
  // The radius falls to a fifth at the tip: r0 = 20 ends at 4 px, over an ink circle of 6.5 px.
  // The 2.5 px rim does not taper. The colour runs from a at the root to b at the tip.
  for (int i = 0; i <= seg; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(seg);
    c.circle(path[i].x, path[i].y, r0 * (1 - 0.8f * t), mix(a, b, t));
  }
}

// A triangle standing on a circle of radius r and pointing outwards. It is defined pointing up,
// hence the turn by angDeg - 90: at 0 degrees it is turned by -90 and points right. w is half the
// base width, and the base sinks 4 px below the circle so that no gap opens on a curved body.
Points spikeAt(float cx, float cy, float r, float angDeg, float w, float len) {
  const float a = angDeg * kPi / 180.0f;
  const float bx = cx + r * std::cos(a), by = cy + r * std::sin(a);
  return xform({{-w, -4}, {0, len}, {w, -4}}, 1, 1, angDeg - 90.0f, bx, by);
}

// --- the ten families ---
void angryPlanet(Canvas& c, const Palette& p, int v, float R) {
  // Variants share the spikes, ball and face and differ in the surface: glowing cracks for 0,
  // craters and icicles for 1, noise and blisters for 2.
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent);
  // The seed depends on the variant alone, so building a variant again draws the same numbers. An
  // extra draw placed before others changes all the random details after it.
  Rng rng(1000u + static_cast<uint64_t>(v));
  c.glow(0, 0, R * 1.35f, alpha(a, 0.45f));
  // There are 7, 9 or 11 spikes, and the divisor is one less than the count, so they run exactly
  // from 20 to 340 degrees; for variant 0 the step is 53.3. Their bases at 0.92 R disappear under
  // the ball painted next.
  for (int i = 0; i < 7 + v * 2; ++i) c.polyO(spikeAt(0, 0, R * 0.92f, 20.0f + (320.0f / (6 + v * 2)) * i, 14, 36 + 6.0f * v), tint(d, 0.2f), d, kInk, 3);
  c.ballOutline(0, 0, R, 6, kInk);
  c.circleV(0, 0, R, tint(m, 0.25f), d);
  if (v == 0) {
    for (int i = 0; i < 6; ++i) {
      const Vec2 s{rng.uniform(-R * 0.6f, R * 0.6f), rng.uniform(-R * 0.6f, R * 0.6f)};
      const Vec2 e{s.x + rng.uniform(-60, 60), s.y + rng.uniform(-60, 60)};
      c.line(jagged(s, e, 5, 8, rng), 8, kInk);
      // line() hands back the shape it added, which lets the blend mode be changed to additive so
      // the thin hot line brightens the dark crack beneath.
      Shape& l = c.line(jagged(s, e, 5, 8, rng), 3, hex(0xffc040));
      l.blend = eng::Blend::Add;
    }
  } else if (v == 1) {
    c.craters(0, 0, R * 0.9f, 8, shade(m, 0.7f), tint(m, 0.5f), 77);
  } else {
    c.noise(0, 0, R * 0.95f, 0.3f, shade(m, 0.6f), tint(m, 0.4f), 91);
    for (int i = 0; i < 5; ++i) c.circle(rng.uniform(-R * 0.6f, R * 0.6f), rng.uniform(-R * 0.6f, R * 0.2f), rng.uniform(6, 14), alpha(a, 0.7f));
  }
  // The shading goes over the surface marks to make them follow the ball, and before the face so
  // that eyes and teeth keep their full brightness.
  c.sphereShade(0, 0, R, 0.9f);
  eye(c, -R * 0.38f, R * 0.18f, R * 0.2f, hex(p.eye), -0.5f);
  eye(c, R * 0.3f, R * 0.2f, R * 0.17f, hex(p.eye), -0.5f);
  brow(c, -R * 0.36f, R * 0.45f, R * 0.26f, -18);
  brow(c, R * 0.3f, R * 0.45f, R * 0.22f, 20);
  fangs(c, -R * 0.04f, -R * 0.35f, R * 0.45f, R * 0.3f, hex(0x8a1020));
  if (v == 1)
    for (int i = 0; i < 6; ++i) {
      const float x = -R * 0.6f + R * 0.24f * static_cast<float>(i);
      // The icicle's root lies on the lower edge of the ball, raised 6 px to overlap it. For R =
      // 134 and x = -0.6 R the edge is at about -107, so the root is at -101. Lengths alternate
      // between 30 and 38 px.
      const float y = -std::sqrt(std::max(0.0f, R * R - x * x)) + 6;
      c.polyO({{x - 10, y}, {x + 10, y}, {x, y - 30 - 8.0f * (i % 2)}}, hex(0xffffff), hex(0x8ad8ff), kInk, 2);
    }
}

// Positions and sizes are given for a radius of 140 and multiplied by s, which is 0.86, 0.96 or
// 1.06 for the three variants. Most outline widths are plain pixels and do not scale, so the ink
// keeps the same weight on all of them.
void mech(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent), e = hex(p.eye);
  const float s = R / 140.0f;
  // legs
  for (int i = -1; i <= 1; i += 2) {
    const float x = static_cast<float>(i) * 60 * s;
    c.rectO(x, -120 * s, 40 * s, 70 * s, m, d, kInk, 4, 8);
    c.rectO(x + 8 * s, -160 * s, 64 * s, 22 * s, d, shade(d, 0.6f), kInk, 4, 6);
  }
  // shoulder cannons
  for (int i = -1; i <= 1; i += 2) {
    const float x = static_cast<float>(i) * 120 * s;
    // The barrel is centred 30 units left of the shoulder and 90 long, so on both sides its muzzle
    // ends 75 units to the left. The accent stripe and glow sit at that end, and the shoulder ball
    // then covers the rear.
    c.rectO(x - 30 * s, 70 * s, 90 * s, 28 * s, shade(m, 0.8f), d, kInk, 4, 6);
    c.rect(x - 80 * s, 70 * s, 12 * s, 34 * s, a, 3);
    c.glow(x - 82 * s, 70 * s, 24 * s, alpha(a, 0.7f));
    c.circleO(x, 50 * s, 38 * s, tint(m, 0.3f), d, kInk, 4);
    if (v == 2) c.polyO(spikeAt(x, 50 * s, 34 * s, 90, 10 * s, 40 * s), a, shade(a, 0.6f), kInk, 3);
  }
  // arms
  c.rectO(-140 * s, -20 * s, 34 * s, 90 * s, m, d, kInk, 4, 10);
  c.rectO(140 * s, -20 * s, 34 * s, 90 * s, m, d, kInk, 4, 10);
  c.circleO(-140 * s, -74 * s, 24 * s, shade(m, 0.9f), d, kInk, 4);
  c.circleO(140 * s, -74 * s, 24 * s, shade(m, 0.9f), d, kInk, 4);
  // torso with a reactor
  c.rectO(0, -10 * s, 200 * s, 170 * s, tint(m, 0.2f), d, kInk, 5, 30 * s);
  c.rect(0, 40 * s, 170 * s, 12 * s, alpha(hex(0xffffff), 0.35f), 6);
  // The glow goes down first and the reactor over it, so just the light outside the 30-unit core
  // remains visible.
  c.glow(0, -20 * s, 50 * s, alpha(a, 0.8f));
  c.circleO(0, -20 * s, 30 * s, tint(a, 0.6f), a, kInk, 4);
  c.ring(0, -20 * s, 30 * s, 5, alpha(d, 0.8f));
  for (int i = -2; i <= 2; ++i) c.rect(static_cast<float>(i) * 28 * s, -80 * s, 16 * s, 10 * s, shade(d, 0.8f), 2);
  // head with one eye
  c.rectO(0, 102 * s, 110 * s, 62 * s, m, d, kInk, 5, 20 * s);
  c.rectO(-6 * s, 102 * s, 80 * s, 22 * s, hex(0x0a0a12), hex(0x1a1a24), kInk, 3, 10 * s);
  glowEye(c, -22 * s, 102 * s, 12 * s, e);
  // The antenna starts at 132, a little below the head's top edge at 133, so it joins without a
  // gap. Variant 0 has none.
  if (v >= 1) {
    c.line({{30 * s, 132 * s}, {44 * s, 170 * s}}, 5, kInk);
    c.circle(44 * s, 172 * s, 7 * s, a);
  }
}

// The R received here is already reduced to 0.85 of the boss radius, to make room for the
// tentacles, which start at 0.7 R and run up to 1.1 R further.
void bigEye(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent), e = hex(p.eye);
  c.glow(0, 0, R * 1.3f, alpha(a, 0.35f));
  for (int i = 0; i < 7; ++i) {
    // The uneven offsets group the tentacles in pairs: the angles come out as -154, -124, -114,
    // -84, -74, -44 and -34 degrees. tentacle() wants degrees, while the root position needs the
    // radians of the next line.
    const float ang = -150.0f + 20.0f * static_cast<float>(i) + (i % 2 ? 6.0f : -4.0f);
    const float ar = ang * kPi / 180.0f;
    tentacle(c, {R * 0.7f * std::cos(ar), R * 0.7f * std::sin(ar)}, ang, R * (0.9f + 0.1f * (i % 3)), R * 0.15f, 18,
             shade(d, 1.2f), tint(d, 0.3f));
  }
  if (v == 2)
    for (int i = 0; i < 7; ++i) c.polyO(spikeAt(0, 0, R * 0.9f, 40.0f + 16.7f * i, 12, 50), hex(0xffd040), hex(0xb08020), kInk, 3);
  c.ballOutline(0, 0, R, 6, kInk);
  c.circleR(0, 0, R, m, tint(d, 0.3f));
  // The veins run inwards from 0.95 R to 0.55 R, twisted by 0.2 radians. They must precede the
  // iris, which reaches 0.72 R on the left and covers their inner ends there.
  Rng rng(2000u + static_cast<uint64_t>(v));
  for (int i = 0; i < 10; ++i) {
    const float ang = rng.uniform(0, 360);
    const float ar = ang * kPi / 180.0f;
    c.line(jagged({R * 0.95f * std::cos(ar), R * 0.95f * std::sin(ar)},
                  {R * 0.55f * std::cos(ar + 0.2f), R * 0.55f * std::sin(ar + 0.2f)}, 4, 6, rng),
           3, hex(0xd02a3a, 0.8f));
  }
  // The iris sits left of centre, so the whole eyeball seems to look left. Iris, ring, pupil and
  // highlight all follow this offset.
  const float ix = -R * 0.22f;
  c.circle(ix, 0, R * 0.5f, kInk);
  c.circleR(ix, 0, R * 0.46f, tint(e, 0.45f), shade(e, 0.55f));
  c.ring(ix, 0, R * 0.36f, 3, alpha(tint(e, 0.6f), 0.7f));
  c.ellipse(ix, 0, R * 0.1f, R * 0.34f, hex(0x0a0408));
  // The highlight tops out at 0.27 R, below the eyelid that comes next. That lid is an arc closed
  // by a straight chord at 1.02 R times sin(20), about 0.35 R, so it cuts off the top of the iris
  // but leaves the highlight free.
  c.circle(ix - R * 0.15f, R * 0.18f, R * 0.09f, hex(0xffffff));
  // heavy eyelids
  c.polyO(arc(0, 0, R * 1.02f, 20, 160, 20), shade(d, 1.1f), d, kInk, 4);
  c.sphereShade(0, 0, R, 0.7f);
  if (v >= 1) {
    const int n = v == 1 ? 3 : 5;
    for (int i = 0; i < n; ++i) {
      // The constants add up to a start of 220 degrees and an end of 360. With three eyes the
      // angles are 220, 290 and 360. The y below is negated, which moves the row from the
      // underside to the top: the first eye lands at about (-0.76 R, 0.67 R) and the last at the
      // right edge. n is 3 or 5, so n - 1 cannot be zero.
      const float ang = 110.0f + 140.0f / static_cast<float>(n - 1) * static_cast<float>(i) - 70.0f + 180.0f;
      const float ar = ang * kPi / 180.0f;
      eye(c, R * 1.05f * std::cos(ar) * 0.95f, R * 1.05f * std::sin(ar) * -1.0f + 0, R * 0.14f, e, -0.4f, true);
    }
  }
}

void crystalGolem(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent);
  c.glow(0, 0, R * 1.3f, alpha(m, 0.45f));
  // Nine, twelve or fifteen shards. Even ones are long and odd ones short; with an odd count the
  // first and last are both long and stand side by side.
  const int spikes = 9 + 3 * v;
  for (int i = 0; i < spikes; ++i) {
    const float ang = 360.0f * static_cast<float>(i) / static_cast<float>(spikes) + 8.0f;
    const float len = R * ((i % 2) ? 0.75f : 1.05f);
    const float ar = ang * kPi / 180.0f;
    const Vec2 base{R * 0.45f * std::cos(ar), R * 0.45f * std::sin(ar)};
    const Vec2 tip{base.x + len * std::cos(ar), base.y + len * std::sin(ar)};
    // The shard starts at 0.45 R, inside the 0.62 R hexagon drawn later, so its root is hidden.
    // The pale facet reuses the first three points of the lens, so lens() has to return at least
    // that many.
    const Points shard = lens(base, tip, R * 0.32f, 3);
    c.polyO(shard, tint(m, 0.5f), d, kInk, 3);
    c.poly({shard[0], shard[1], shard[2], {(base.x + tip.x) / 2, (base.y + tip.y) / 2}}, hex(0xffffff, 0.35f));
  }
  c.polyO(ngon(0, 0, R * 0.62f, 6, 0), shade(m, 0.85f), d, kInk, 5);
  c.poly(ngon(0, 0, R * 0.62f, 6, 0), alpha(d, 0.3f));
  // The facet corners repeat the hexagon's own: 0.31 is 0.62 times cos(60) and 0.537 is 0.62 times
  // sin(60). A change to the hexagon's radius or rotation must be carried over to both facets, or
  // they no longer meet its edges.
  c.poly({{0, 0}, {R * 0.62f, 0}, {R * 0.31f, R * 0.537f}}, hex(0xffffff, 0.25f));
  c.poly({{0, 0}, {-R * 0.31f, R * 0.537f}, {-R * 0.62f, 0}}, hex(0xffffff, 0.12f));
  glowEye(c, -R * 0.22f, R * 0.14f, R * 0.11f, a);
  glowEye(c, R * 0.18f, R * 0.14f, R * 0.1f, a);
  c.glow(0, -R * 0.25f, R * 0.4f, alpha(a, 0.8f));
  c.polyO(star(0, -R * 0.25f, R * 0.17f, R * 0.08f, 4), hex(0xffffff), a, kInk, 2);
  // Loose chips float around the golem from variant 1 on, four per variant step, at 1.25 to 1.45 R
  // from the centre.
  if (v >= 1) {
    Rng rng(3000u + static_cast<uint64_t>(v));
    for (int i = 0; i < 4 * v; ++i) {
      const float ang = rng.uniform(0, 360), dist = R * rng.uniform(1.25f, 1.45f);
      const float ar = ang * kPi / 180.0f;
      c.polyO(ngon(dist * std::cos(ar), dist * std::sin(ar), rng.uniform(8, 16), 4, ang), tint(m, 0.4f), d, kInk, 2);
    }
  }
}

void spaceJelly(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent);
  c.glow(0, R * 0.2f, R * 1.3f, alpha(m, 0.4f));
  const int n = 6 + v;
  for (int i = 0; i < n; ++i) {
    // The roots spread evenly from -0.8 R to 0.8 R, and x also tilts the direction: with R = 120
    // the outer tentacles point to about -101.5 and -78.5 degrees, so the bundle fans out. The
    // dome painted afterwards hides the roots.
    const float x = -R * 0.8f + 1.6f * R * static_cast<float>(i) / static_cast<float>(n - 1);
    tentacle(c, {x, -R * 0.15f}, -90.0f + x * 0.12f, R * (1.0f + 0.15f * (i % 2)), R * 0.13f, 22 + 6.0f * v,
             shade(m, 0.9f), tint(d, 0.2f), 16);
  }
  Points dome = arc(0, -R * 0.1f, R, 0, 180, 32);
  for (int i = 0; i <= 8; ++i) {
    const float x = -R + 2 * R * static_cast<float>(i) / 8.0f;
    dome.push_back({-x, -R * 0.1f - ((i % 2) ? R * 0.16f : 0.0f)});
  }
  c.polyO(dome, tint(m, 0.35f), d, kInk, 5);
  c.ellipse(-R * 0.3f, R * 0.55f, R * 0.3f, R * 0.12f, hex(0xffffff, 0.4f), 25);
  for (int i = 0; i < 5; ++i)
    c.glow(-R * 0.5f + R * 0.25f * static_cast<float>(i), R * 0.1f + 20 * (i % 2), 14, alpha(a, 0.8f));
  // The right eye is a little smaller than the left one, which hints at a head turned to the left.
  // Several of the other faces use the same device.
  eye(c, -R * 0.38f, R * 0.25f, R * 0.19f, hex(p.eye), -0.4f);
  eye(c, R * 0.2f, R * 0.27f, R * 0.17f, hex(p.eye), -0.4f);
  brow(c, -R * 0.36f, R * 0.5f, R * 0.22f, -14);
  brow(c, R * 0.2f, R * 0.5f, R * 0.2f, 16);
  if (v == 2) {
    // The crown's lower corners at (0.4 R, 0.82 R) lie almost on the dome, whose edge is at 0.817
    // R there, so it seems to rest on the head. If the dome's centre or radius moves, the crown
    // has to move with it.
    const Points crown{{-R * 0.4f, R * 0.82f}, {-R * 0.5f, R * 1.2f}, {-R * 0.2f, R * 1.0f}, {0, R * 1.3f},
                       {R * 0.2f, R * 1.0f},   {R * 0.5f, R * 1.2f},  {R * 0.4f, R * 0.82f}};
    c.polyO(crown, hex(0xfff0a0), hex(0xc09020), kInk, 3);
  }
}

void skullMoon(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), e = hex(p.eye);
  c.glow(0, 0, R * 1.3f, alpha(e, 0.3f));
  if (v == 2)
    for (int i = 0; i < 9; ++i) {
      // Nine flames cover 40 to 140 degrees, a crest over the top of the head. They come before
      // the skull so that their roots at 0.85 R are covered.
      const float ang = 40.0f + 12.5f * static_cast<float>(i);
      const float ar = ang * kPi / 180.0f;
      c.polyV(flame(R * 0.85f * std::cos(ar), R * 0.85f * std::sin(ar), 40, 70 + 20.0f * (i % 2), ang), tint(e, 0.6f),
              shade(e, 0.7f));
    }
  // The jaw is painted twice. This first one brings the ink outline and is partly covered by the
  // skull ball.
  c.rectO(0, -R * 0.72f, R * 1.0f, R * 0.5f, m, d, kInk, 5, 20);
  c.ballOutline(0, R * 0.08f, R * 0.92f, 6, kInk);
  c.circleV(0, R * 0.08f, R * 0.92f, tint(m, 0.2f), d);
  // The second jaw is slightly smaller and has no outline. It covers the ball's lower edge where
  // the two overlap, so skull and jaw merge into one shape, while a thin border of the first jaw
  // stays visible.
  c.rect(0, -R * 0.72f, R * 0.96f, R * 0.46f, shade(m, 0.85f), 18);
  c.craters(0, R * 0.1f, R * 0.85f, 5, shade(m, 0.7f), tint(m, 0.5f), 50u + static_cast<uint32_t>(v));
  c.sphereShade(0, R * 0.08f, R * 0.92f, 0.8f);
  for (int i = -1; i <= 1; i += 2) {
    const float x = static_cast<float>(i) * R * 0.36f;
    // Socket first, then the small lit eye, set a little left of the socket's centre so that the
    // skull looks to the left.
    c.ellipse(x, -R * 0.02f, R * 0.24f, R * 0.27f, hex(0x0a0408));
    glowEye(c, x - R * 0.04f, -R * 0.04f, R * 0.09f, e);
  }
  c.poly({{0, -R * 0.3f}, {-R * 0.1f, -R * 0.48f}, {R * 0.1f, -R * 0.48f}}, hex(0x0a0408));
  for (int i = 0; i < 6; ++i) {
    // Six teeth from -0.38 R to 0.38 R; each is 0.11 R wide on a step of 0.152 R, which leaves a
    // dark gap of 0.042 R between neighbours.
    const float x = -R * 0.38f + R * 0.152f * static_cast<float>(i);
    c.rectO(x, -R * 0.75f, R * 0.11f, R * 0.2f, hex(0xfffaf0), hex(0xd8d0c0), kInk, 2, 3);
  }
  Rng rng(4000u + static_cast<uint64_t>(v));
  c.line(jagged({R * 0.2f, R * 0.95f}, {R * 0.05f, R * 0.4f}, 4, 10, rng), 5, kInk);
  c.line(jagged({-R * 0.7f, R * 0.6f}, {-R * 0.45f, R * 0.35f}, 3, 8, rng), 4, kInk);
}

void vortex(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), a = hex(p.accent), e = hex(p.eye);
  c.glow(0, 0, R * 1.4f, alpha(m, 0.6f));
  // Three, four or five arms, evenly spaced around the circle. The count 3 + v also appears in the
  // phase below, and both must change together.
  for (int arm = 0; arm < 3 + v; ++arm) {
    Points sp;
    for (int i = 0; i <= 40; ++i) {
      const float t = static_cast<float>(i) / 40.0f;
      // Each arm turns through 4 radians, about 229 degrees, while its radius grows from 0.35 R to
      // 1.3 R. The inner end lies inside the 0.42 R black disc and is hidden by it; the factor 0.8
      // on y flattens the spiral.
      const float ang = t * 4.0f + static_cast<float>(arm) * 2 * kPi / static_cast<float>(3 + v);
      const float rr = R * (0.35f + 0.95f * t);
      sp.push_back({rr * std::cos(ang), rr * std::sin(ang) * 0.8f});
    }
    // Each arm is a wide faint stroke with a narrow bright one on top. Both add light, so the
    // places where arms and rings cross become brighter.
    Shape& s1 = c.line(sp, 16, alpha(m, 0.5f));
    s1.blend = eng::Blend::Add;
    Shape& s2 = c.line(sp, 5, alpha(a, 0.8f));
    s2.blend = eng::Blend::Add;
  }
  for (int i = 0; i < 3; ++i) {
    // Three tilted rings, each smaller and thinner than the one before: 0.95, 0.83 and 0.71 R wide
    // with strokes of 12, 9 and 6 px. The middle one takes the accent colour.
    Shape& rg = c.line(closed(ellipsePath(0, 0, R * (0.95f - 0.12f * i), R * (0.32f - 0.04f * i), 48, -12)),
                       12.0f - 3.0f * i, alpha(i == 1 ? a : m, 0.85f));
    rg.blend = eng::Blend::Add;
  }
  // The black disc has to come after the arms and rings, because it cuts the hole out of them by
  // covering them.
  c.circle(0, 0, R * 0.42f, hex(0x000000));
  c.ring(0, 0, R * 0.42f, 5, alpha(a, 0.95f));
  // The eye is measured from er so that it fits the hole: its widest ellipse reaches 1.2 er, about
  // 0.34 R, against the hole's 0.42 R.
  const float er = R * 0.28f;
  c.ellipse(0, 0, er * 1.2f, er * 0.75f, hex(0x1a0a10));
  c.circleR(-er * 0.2f, 0, er * 0.55f, tint(e, 0.5f), shade(e, 0.5f));
  c.ellipse(-er * 0.2f, 0, er * 0.12f, er * 0.45f, hex(0x000000));
  c.circle(-er * 0.35f, er * 0.2f, er * 0.1f, hex(0xffffff));
  c.glow(-er * 0.2f, 0, er * 1.2f, alpha(e, 0.5f));
}

// Coordinates are given for a radius of 140 and scaled by s, mostly through P. The head faces
// left, and with horns and breath it reaches past the usual frame, which is why buildBoss shrinks
// the finished drawing instead of calling this on the final canvas.
void dragon(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent), e = hex(p.eye);
  const float s = R / 140.0f;
  auto P = [&](float x, float y) { return Vec2{x * s, y * s}; };
  // neck spines
  for (int i = 0; i < 5 + v; ++i) {
    // The spines step down the back of the neck. Higher variants add theirs at the lower end, and
    // the neck drawn next covers the roots.
    const float x = 60 + 18.0f * static_cast<float>(i), y = 80 - 30.0f * static_cast<float>(i);
    c.polyO({P(x - 14, y), P(x + 26, y + 36), P(x + 16, y - 12)}, a, shade(a, 0.6f), kInk, 3);
  }
  // neck
  c.polyO({P(40, 60), P(160, -40), P(150, -190), P(20, -190), P(-10, -40)}, m, d, kInk, 5);
  for (int i = 0; i < 5; ++i)
    c.rect(P(60, -70.0f - 24.0f * i).x, P(60, -70.0f - 24.0f * i).y, 70 * s, 8 * s, alpha(a, 0.6f), 4, 10);
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 3; ++k) {
      // Each row of scales is 36 units lower and 6 units further left than the one above, which
      // keeps the pattern in line with the slanting neck.
      const Vec2 q = P(118 + 14.0f * k - 6.0f * row, -30.0f - 36.0f * row);
      c.line(arc(q.x, q.y, 8 * s, 200, 340, 6), 2.5f, alpha(shade(d, 0.8f), 0.8f));
    }
  // lower jaw, open
  c.polyO({P(20, -30), P(-150, -70), P(-170, -50), P(-60, 0)}, shade(m, 0.85f), d, kInk, 5);
  for (int i = 0; i < 4; ++i) {
    const float x = -140 + 28.0f * static_cast<float>(i);
    c.poly({P(x, -58 + 4.0f * i), P(x + 14, -56 + 4.0f * i), P(x + 7, -34 + 4.0f * i)}, hex(0xfffaf0));
  }
  c.polyO({P(-150, -62), P(-30, -20), P(-40, 10), P(-140, -30)}, hex(0x8a1020), hex(0x3a0408), kInk, 2);
  // skull and snout
  c.polyO({P(110, 40), P(60, 110), P(-40, 100), P(-170, 30), P(-185, -10), P(-120, -30), P(40, -40)}, tint(m, 0.2f), d,
          kInk, 5);
  for (int i = 0; i < 4; ++i) {
    // The upper teeth hang from the snout, so they follow the skull. Their roots rise or fall with
    // the jaw line while the tips stay level at -50.
    const float x = -160 + 30.0f * static_cast<float>(i);
    c.poly({P(x, -24 + 2.0f * i), P(x + 14, -26 + 2.0f * i), P(x + 7, -50)}, hex(0xfffaf0));
  }
  c.ellipse(-165 * s, 10 * s, 8 * s, 5 * s, kInk, 20);
  c.polyO({P(70, 20), P(120, 0), P(96, 40)}, a, shade(a, 0.6f), kInk, 3);
  c.polyO({P(60, -10), P(110, -40), P(90, 10)}, a, shade(a, 0.6f), kInk, 3);
  c.ellipse(-60 * s, 40 * s, 70 * s, 18 * s, hex(0xffffff, 0.18f), 12);
  // horns
  c.polyO({P(40, 100), P(150, 190 + 20.0f * v), P(90, 90)}, hex(0xf4ecd8), hex(0xa89878), kInk, 4);
  c.polyO({P(-10, 104), P(40, 180 + 10.0f * v), P(30, 100)}, hex(0xf4ecd8), hex(0xa89878), kInk, 4);
  // fierce eye
  c.polyO({P(-60, 60), P(0, 76), P(-10, 48)}, hex(0xfffaf0), hex(0xe0d8c8), kInk, 3);
  c.glow(-22 * s, 60 * s, 26 * s, alpha(e, 0.7f));
  c.ellipse(-22 * s, 60 * s, 18 * s, 9 * s, e, 10);
  c.ellipse(-22 * s, 60 * s, 4 * s, 9 * s, kInk, 10);
  brow(c, -30 * s, 84 * s, 40 * s, -15);
  // From variant 1 on a flame leaves the mouth, leaning slightly downwards at 190 degrees. It is
  // the leftmost part of the drawing and sets how far right the dragon must be shifted.
  if (v >= 1) {
    c.glow(-170 * s, -40 * s, 50 * s, alpha(a, 0.7f));
    c.polyV(flame(-180 * s, -40 * s, 40 * s, 80 * s, 190), hex(0xfff6c0, 0.9f), alpha(a, 0.6f));
  }
}

void sunDemon(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent);
  c.glow(0, 0, R * 1.5f, alpha(m, 0.7f));
  Rng rng(5000u + static_cast<uint64_t>(v));
  for (int i = 0; i < 18; ++i) {
    // One flame every 20 degrees with up to 5 degrees of jitter either way, so neighbours stay at
    // least 10 degrees apart. The roots at 0.9 R vanish under the 0.95 R disc.
    const float ang = 20.0f * static_cast<float>(i) + rng.uniform(-5, 5);
    const float ar = ang * kPi / 180.0f;
    const float len = R * rng.uniform(0.35f, 0.6f);
    c.polyV(flame(R * 0.9f * std::cos(ar), R * 0.9f * std::sin(ar), R * 0.35f, len, ang, rng.uniform(-10, 10)),
            tint(m, 0.5f), d);
  }
  c.ballOutline(0, 0, R * 0.95f, 5, shade(d, 0.5f));
  c.circleR(0, 0, R * 0.95f, a, m);
  c.noise(0, 0, R * 0.9f, 0.25f, alpha(d, 0.5f), alpha(a, 0.6f), 333u + static_cast<uint32_t>(v));
  for (int i = -1; i <= 1; i += 2) {
    // i also tilts the eye: its upper edge runs from 0.34 R at the outer corner down to 0.18 R at
    // the inner one on both sides, which makes the scowl without separate brows.
    const float x = static_cast<float>(i) * R * 0.32f - R * 0.05f;
    // slanted furious eyes, white-hot
    const Points e{{x - R * 0.2f, R * 0.26f - R * 0.08f * i}, {x + R * 0.2f, R * 0.26f + R * 0.08f * i},
                   {x + R * 0.14f, R * 0.04f}, {x - R * 0.14f, R * 0.04f}};
    c.polyO(e, hex(0xffffff), hex(0xfff0a0), hex(p.eye), 4);
    c.circle(x - R * 0.05f, R * 0.12f, R * 0.06f, hex(p.eye));
    c.glow(x, R * 0.14f, R * 0.25f, hex(0xffffff, 0.5f));
  }
  fangs(c, -R * 0.05f, -R * 0.33f, R * 0.42f, R * 0.28f, hex(p.eye));
  if (v == 2)
    for (int i = 0; i < 3; ++i) c.ring(0, 0, R * (1.2f + 0.12f * i), 3, alpha(a, 0.5f - 0.12f * i));
}

void fortress(Canvas& c, const Palette& p, int v, float R) {
  const Color m = hex(p.main), d = hex(p.dark), a = hex(p.accent), e = hex(p.eye);
  c.glow(0, 0, R * 1.3f, alpha(a, 0.3f));
  // outer ring with turrets
  const int turrets = 6 + 2 * v;
  for (int i = 0; i < turrets; ++i) {
    const float ang = 360.0f * static_cast<float>(i) / static_cast<float>(turrets) + 15.0f;
    const float ar = ang * kPi / 180.0f;
    const float x = R * 1.0f * std::cos(ar), y = R * 1.0f * std::sin(ar);
    // The barrel's centre is pushed out to 1.12 R and it is 0.28 R long, so it spans 0.98 R to
    // 1.26 R along the same direction in which it is turned.
    c.rectO(x + R * 0.12f * std::cos(ar), y + R * 0.12f * std::sin(ar), R * 0.28f, R * 0.09f, m, d, kInk, 3, 3, ang);
    c.circleO(x, y, R * 0.11f, tint(m, 0.3f), d, kInk, 3);
    c.circle(x, y, R * 0.04f, a);
  }
  // The ink ring is 8 px thicker than the dark ring laid over it; the surplus is the outline.
  c.ring(0, 0, R * 0.92f, R * 0.2f + 8, kInk);
  c.ring(0, 0, R * 0.92f, R * 0.2f, d);
  c.ring(0, 0, R * 0.96f, R * 0.06f, m);
  for (int i = 0; i < 24; ++i) {
    const float ar = (15.0f * static_cast<float>(i)) * kPi / 180.0f;
    // A lamp every 15 degrees; those with i divisible by 3 are white, which makes 8 white ones
    // among the 24.
    c.circle(R * 0.86f * std::cos(ar), R * 0.86f * std::sin(ar), 3, alpha(i % 3 ? a : hex(0xffffff), 0.9f));
  }
  for (int i = 0; i < 4; ++i) {
    const float ang = 45.0f + 90.0f * static_cast<float>(i);
    c.rectO(0, 0, R * 1.5f, R * 0.12f, m, d, kInk, 3, 4, ang);
  }
  // The core is painted after the struts and hides the place where they cross.
  c.ballOutline(0, 0, R * 0.5f, 6, kInk);
  c.circleV(0, 0, R * 0.5f, tint(m, 0.3f), d);
  c.sphereShade(0, 0, R * 0.5f, 0.8f);
  c.circle(0, 0, R * 0.3f, kInk);
  c.glow(0, 0, R * 0.45f, alpha(e, 0.9f));
  c.circleR(-R * 0.05f, 0, R * 0.22f, tint(e, 0.6f), e);
  c.ellipse(-R * 0.07f, 0, R * 0.05f, R * 0.17f, hex(0x100000));
  if (v == 2)
    for (int i = 0; i < 3; ++i)
      c.rectO(-R * 0.1f, R * (0.55f + 0.1f * i), R * 0.2f, R * 0.04f, m, d, kInk, 2, 2);
}

// Needs an index of 0 to 29, since the palette is read without a check; boss() clamps it first.
// Index 17, for example, is family 7 in variant 1.
eng::Sprite buildBoss(int index) {
  const int family = index % 10, v = index / 10;
  const Palette& p = kBossPalettes[index];
  // The radius is 120, 134 or 148, so later variants are larger on the same canvas. From the
  // centre to the edge there are 210 px, which limits everything a painter adds around the body;
  // several families receive a reduced R for that reason.
  const float R = 120.0f + 14.0f * static_cast<float>(v);
  Canvas c("boss/" + std::to_string(index), 420, 420);
  if (family == 7) {
    // the dragon's head and neck reach further than the round bosses: drawn apart,
    // then fitted into the frame
    Canvas raw("raw", 420, 420);
    dragon(raw, p, v, R);
    // Scale and offset are matched to the largest dragon. Its long horn ends at about 243 px, and
    // 243 x 0.84 + 2 gives 206, just inside the 210 px half height. The shift of 26 to the right
    // leaves room for the breath, whose tip comes to about -204.
    c.embed(raw.desc(), 26, 2, 0.84f);
    return c.finish();
  }
  // Family 7 has already returned above, so the default branch serves family 9 alone.
  switch (family) {
    case 0: angryPlanet(c, p, v, R); break;
    case 1: mech(c, p, v, R); break;
    case 2: bigEye(c, p, v, R * 0.85f); break;
    case 3: crystalGolem(c, p, v, R * 0.95f); break;
    case 4: spaceJelly(c, p, v, R); break;
    case 5: skullMoon(c, p, v, R); break;
    case 6: vortex(c, p, v, R * 1.1f); break;
    case 8: sunDemon(c, p, v, R * 0.9f); break;
    default: fortress(c, p, v, R); break;
  }
  return c.finish();
}

// Main colour of a boss for the pictures derived from it. Like the accent below, it reads the
// table unchecked and relies on an index clamped by the public function.
Color bossColour(int index) { return hex(kBossPalettes[index].main); }
Color bossAccent(int index) { return hex(kBossPalettes[index].accent); }

eng::Sprite buildClearPortrait(int index) {
  const std::string key = "boss/" + std::to_string(index) + "/clear0";
  Canvas c(key, 300, 300);
  const Color m = bossColour(index), a = bossAccent(index);
  const Points octagon{{-148, -122}, {-148, 122}, {-122, 148}, {122, 148}, {148, 122}, {148, -122}, {122, -148}, {-122, -148}};
  c.poly(octagon, hex(0x0a0c20));
  c.polyV(xform(octagon, 0.97f, 0.97f, 0, 0, 0), mix(m, hex(0x101438), 0.6f), hex(0x080a1a));
  // Twelve faint beams, one every 30 degrees. Each is about 12.6 degrees wide, which leaves darker
  // gaps between them, and its 200 px length runs beyond the 150 px half width, so the rays have
  // no visible end.
  for (int i = 0; i < 12; ++i) {
    const float ang = 30.0f * static_cast<float>(i);
    Shape& ray = c.poly(xform({{0, 0}, {-22, 200}, {22, 200}}, 1, 1, ang, 0, 0), alpha(tint(a, 0.5f), 0.12f));
    ray.blend = eng::Blend::Add;
  }
  c.glow(0, 0, 150, alpha(a, 0.5f));
  // The 420 px boss becomes about 260 px wide here. It is placed before the two outlines so that
  // the gold frame runs over anything that reaches the border.
  c.embed(boss(index), 0, -6, 0.62f);
  c.outline({{-144, -120}, {-144, 120}, {-120, 144}, {120, 144}, {144, 120}, {144, -120}, {120, -144}, {-120, -144}}, 8,
            hex(0xffd04a));
  c.outline({{-134, -114}, {-134, 114}, {-114, 134}, {114, 134}, {134, 114}, {134, -114}, {114, -134}, {-114, -134}}, 2,
            hex(0xfff2b0, 0.8f));
  return c.finish();
}

// Built from back to front: ribbons, medal, boss, rim, stars, pips. The ribbons come first because
// their upper ends must disappear behind the medal.
eng::Sprite buildBadge(int index) {
  const std::string key = "boss/" + std::to_string(index) + "/clear1";
  Canvas c(key, 180, 180);
  const Color m = bossColour(index), a = bossAccent(index);
  const Color gold = hex(0xffd84a), gold2 = hex(0xb07a18);
  c.glow(0, 6, 90, hex(0xffe080, 0.5f));
  // ribbons
  c.polyO({{-30, -20}, {-52, -84}, {-34, -74}, {-22, -90}, {-4, -26}}, mix(a, hex(0xd02a3a), 0.5f), shade(a, 0.5f), kInk, 2.5f);
  c.polyO({{30, -20}, {52, -84}, {34, -74}, {22, -90}, {4, -26}}, mix(a, hex(0xd02a3a), 0.5f), shade(a, 0.5f), kInk, 2.5f);
  // medal with a star edge
  c.polyO(star(0, 12, 70, 60, 16), gold, gold2, kInk, 3);
  c.circleO(0, 12, 50, tint(m, 0.3f), shade(m, 0.55f), gold2, 5);
  // At 0.22 the 420 px picture is about 92 px wide and fits the medal's 100 px face. The rim ring
  // follows so that it stays unbroken.
  c.embed(boss(index), 0, 12, 0.22f);
  c.ring(0, 12, 50, 3, hex(0xfff2b0));
  // tier stars: one per variant
  const int tier = index / 10 + 1;
  for (int i = 0; i < tier; ++i) {
    // Centres the row for each tier: one star at 0, two at -13 and 13, three at -26, 0 and 26.
    const float x = (static_cast<float>(i) - (tier - 1) * 0.5f) * 26;
    c.polyO(star(x, 74, 13, 5.5f, 5), hex(0xfff6c0), gold, kInk, 2);
  }
  // the boss number as pips around the rim
  const int pips = index % 10 + 1;
  for (int i = 0; i < pips; ++i) {
    // Ten places share the lower arc from 210 to 330 degrees, 13.3 degrees apart, filled from the
    // left. The divisor 9 puts the tenth pip exactly at 330.
    const float ang = (210.0f + 120.0f * static_cast<float>(i) / 9.0f) * kPi / 180.0f;
    c.circle(62 * std::cos(ang), 12 + 62 * std::sin(ang), 3.2f, hex(0xfffaf0));
  }
  return c.finish();
}

// The two states are different pictures and so need different keys; without the suffix whichever
// was built first would stand for both.
eng::Sprite buildMarker(int index, bool beaten) {
  const std::string key = "boss/" + std::to_string(index) + (beaten ? "/marker1" : "/marker0");
  Canvas c(key, 56, 56);
  if (beaten) {
    c.circleO(0, 0, 24, tint(bossColour(index), 0.2f), shade(bossColour(index), 0.45f), hex(0xffd84a), 3);
    // At a tenth of its size the boss is 42 px wide, inside the 48 px disc. The green tick follows
    // and lies over it.
    c.embed(boss(index), 0, 0, 0.1f);
    c.polyO({{-10, 0}, {-3, -8}, {12, 8}, {9, 11}, {-3, -2}, {-7, 3}}, hex(0x8aff6a), hex(0x2ab040), kInk, 1.5f);
  } else {
    c.circleO(0, 0, 24, hex(0x2a2e48), hex(0x141628), hex(0x5a6088), 3);
    // The shackle is a light disc with a smaller dark one on it, leaving a 4 px band. The lock's
    // body then covers the lower half.
    c.circle(0, 2, 9, hex(0x8088b0));
    c.circle(0, 2, 5, hex(0x2a2e48));
    c.rect(0, -6, 18, 13, hex(0x8088b0), 3);
    c.circle(0, -5, 2.5f, hex(0x2a2e48));
    // the boss number in pips below the lock
    const int n = index % 10 + 1;
    // Five pips at most, so the fifth to the tenth boss of a tier look alike here. They start at x
    // = -8 and are 4 px apart.
    for (int i = 0; i < std::min(n, 5); ++i) c.circle(-8.0f + 4.0f * static_cast<float>(i), -17, 1.3f, hex(0x8088b0));
  }
  return c.finish();
}

// frame runs from 0 to 5. t goes from 0 to 1 and drives size and distance, while fade goes from 1
// to 0 and drives opacity. In frame 5 fade is 0 and everything is fully transparent, so the burst
// ends on an empty picture.
eng::Sprite buildBurst(int frame) {
  Canvas c("boss/burst/" + std::to_string(frame), 220, 220);
  const float t = static_cast<float>(frame) / 5.0f, fade = 1.0f - t;
  c.glow(0, 0, 60 + 50 * t, hex(0xff8a20, 0.9f * fade));
  c.ring(0, 0, 30 + 70 * t, 10 * fade + 1, hex(0xffe0a0, 0.9f * fade));
  // The seed leaves out the frame number on purpose of continuity: each frame draws the same
  // numbers in the same order, so a puff or spark keeps its direction and just moves outwards. A
  // draw made in some frames and not in others would make them jump.
  Rng rng(7000u);
  for (int i = 0; i < 9; ++i) {
    const float a = rng.uniform(0, 2 * kPi), d = (20 + 30 * t) * rng.uniform(0.4f, 1.0f);
    c.circle(d * std::cos(a), d * std::sin(a), (26 + 14 * t) * rng.uniform(0.6f, 1.0f),
             alpha(mix(hex(0xffd040), hex(0xc02a10), t), 0.9f * fade));
  }
  c.circleR(0, 0, 34 * (1 - 0.5f * t), hex(0xffffff, fade), hex(0xffc040, 0.6f * fade));
  for (int i = 0; i < 10; ++i) {
    const float a = rng.uniform(0, 2 * kPi);
    // The sparks start 30 px out and end at 90, while their length shrinks from 26 px to nothing.
    const float d0 = 30 + 60 * t, d1 = d0 + 26 * fade;
    Shape& l = c.line({{d0 * std::cos(a), d0 * std::sin(a)}, {d1 * std::cos(a), d1 * std::sin(a)}}, 3,
                      hex(0xfff0b0, fade));
    l.blend = eng::Blend::Add;
  }
  return c.finish();
}

// --- stage monsters ---
void monsterShadow(Canvas& c, float w) { c.ellipse(0, -128, w, 12, hex(0x000000, 0.3f)); }

eng::Sprite buildMonster(int index) {
  Canvas c("monster/" + std::to_string(index), 340, 340);
  // The slime, rock golem, mushroom and yeti draw from this generator; the others are fixed
  // shapes. The shadow lies at y = -128, so creatures that stand on the ground end near -120, and
  // it is painted first so the body covers it.
  Rng rng(8000u + static_cast<uint64_t>(index));
  switch (index) {
    case 0: {  // slime
      const Color m = hex(0x6aff7a), d = hex(0x1a8a3a);
      monsterShadow(c, 100);
      Points body;
      for (int i = 0; i <= 40; ++i) {
        const float a = kPi * static_cast<float>(i) / 40.0f;
        // A half circle from left to right, stretched into a drop: it starts and ends at y = -120,
        // and its top is at 90. The polygon closes along the flat base. The factor with the second
        // sine lowers the flanks, so they bulge less than a plain half ellipse.
        body.push_back({-110 * std::cos(a), -120 + 210 * std::sin(a) * (0.75f + 0.25f * std::sin(a))});
      }
      c.polyO(body, tint(m, 0.3f), d, kInk, 5);
      c.ellipse(-40, 40, 30, 14, hex(0xffffff, 0.5f), 20);
      for (int i = 0; i < 4; ++i) c.circle(rng.uniform(-60, 60), rng.uniform(-90, 0), rng.uniform(6, 12), hex(0xd8ffd8, 0.6f));
      eye(c, -38, -10, 24, hex(0x2a6a2a), -0.4f);
      eye(c, 26, -8, 20, hex(0x2a6a2a), -0.4f);
      c.line(arc(-8, -50, 22, 200, 340, 10), 5, kInk);
      break;
    }
    case 1: {  // space bat
      const Color m = hex(0x8a5ad8), d = hex(0x3a1a70);
      for (int s = -1; s <= 1; s += 2) {
        // k is -1 or 1 and multiplies the x values, so one list of points gives both wings.
        const float k = static_cast<float>(s);
        c.polyO({{k * 40, 20}, {k * 140, 90}, {k * 135, -10}, {k * 110, 10}, {k * 95, -30}, {k * 70, -5}, {k * 45, -40}},
                tint(m, 0.2f), d, kInk, 4);
      }
      c.circleO(0, 0, 62, tint(m, 0.3f), d, kInk, 5);
      c.polyO({{-45, 40}, {-58, 95}, {-15, 58}}, m, d, kInk, 4);
      c.polyO({{45, 40}, {58, 95}, {15, 58}}, m, d, kInk, 4);
      glowEye(c, -22, 10, 14, hex(0xffe040));
      glowEye(c, 20, 10, 13, hex(0xffe040));
      c.poly({{-16, -22}, {-8, -36}, {0, -22}}, hex(0xffffff));
      c.poly({{4, -22}, {12, -36}, {20, -22}}, hex(0xffffff));
      break;
    }
    case 2: {  // rock golem
      const Color m = hex(0xb08a68), d = hex(0x5a4030);
      monsterShadow(c, 110);
      // Hands, feet, body and head take their irregular outlines from the same generator one after
      // another, so a blob inserted early reshapes those that follow. The body overlaps the limbs
      // and the head overlaps the body.
      c.polyO(blob(-90, -20, 36, 0.2f, 10, rng), m, d, kInk, 4);
      c.polyO(blob(90, -20, 36, 0.2f, 10, rng), m, d, kInk, 4);
      c.polyO(blob(-45, -105, 30, 0.2f, 9, rng), m, d, kInk, 4);
      c.polyO(blob(45, -105, 30, 0.2f, 9, rng), m, d, kInk, 4);
      c.polyO(blob(0, -10, 80, 0.18f, 14, rng), tint(m, 0.2f), d, kInk, 5);
      c.polyO(blob(0, 88, 48, 0.15f, 12, rng), tint(m, 0.25f), d, kInk, 5);
      c.noise(0, -10, 70, 0.25f, alpha(d, 0.6f), alpha(hex(0xffffff), 0.3f), 21);
      glowEye(c, -18, 90, 10, hex(0x40e0ff));
      glowEye(c, 18, 90, 10, hex(0x40e0ff));
      c.polyO({{-20, 0}, {20, 0}, {0, -30}}, hex(0x60f0ff), hex(0x2080c0), kInk, 3);
      break;
    }
    case 3: {  // mushroom alien
      monsterShadow(c, 80);
      c.rectO(0, -70, 80, 110, hex(0xfff0dc), hex(0xd8c0a0), kInk, 5, 30);
      // the cap's rim rests on the top of the stem (which ends at y -15)
      constexpr float rim = -22;
      Points cap = arc(0, rim, 140, 0, 180, 32);
      // Squashes the cap to 80 percent of its height, measured from the rim, so the rim stays
      // where it is and the top comes down from 118 to 90.
      for (Vec2& q : cap) q.y = rim + (q.y - rim) * 0.8f;
      c.polyO(cap, hex(0xff6a5a), hex(0xa01a2a), kInk, 5);
      c.ellipse(-40, rim + 80, 40, 14, hex(0xffffff, 0.35f), 20);
      for (int i = 0; i < 6; ++i)
        c.circle(rng.uniform(-100, 100), rng.uniform(rim + 25, rim + 80), rng.uniform(9, 18), hex(0xfff6e8));
      eye(c, -20, -50, 16, hex(0x4a2a10), -0.4f);
      eye(c, 20, -50, 14, hex(0x4a2a10), -0.4f);
      c.line(arc(0, -80, 14, 200, 340, 8), 4, kInk);
      break;
    }
    case 4: {  // crab robot
      const Color m = hex(0xff8a3a), d = hex(0x9a3a10);
      monsterShadow(c, 120);
      for (int s = -1; s <= 1; s += 2) {
        const float k = static_cast<float>(s);
        // Three legs a side, each reaching further out than the last, with feet at 110, 124 and
        // 138 px. They and the claws are painted before the shell, which hides their inner ends.
        for (int i = 0; i < 3; ++i) c.line({{k * 50, -50}, {k * (95 + 10.0f * i), -80}, {k * (110 + 14.0f * i), -125}}, 9, kInk);
        c.polyO({{k * 80, 10}, {k * 130, 60}, {k * 145, 110}, {k * 110, 90}, {k * 125, 60}, {k * 100, 40}}, m, d, kInk, 4);
        c.polyO({{k * 130, 60}, {k * 160, 80}, {k * 145, 110}}, tint(m, 0.3f), d, kInk, 3);
      }
      c.ellipseO(0, -30, 110, 60, tint(m, 0.3f), d, kInk, 5);
      c.rect(0, -20, 150, 10, alpha(hex(0xffffff), 0.3f), 5);
      c.line({{-30, 20}, {-40, 70}}, 6, kInk);
      c.line({{30, 20}, {40, 70}}, 6, kInk);
      eye(c, -40, 74, 16, hex(0x2a2a3a), -0.4f);
      eye(c, 40, 74, 16, hex(0x2a2a3a), -0.4f);
      for (int i = -2; i <= 2; ++i) c.circle(24.0f * i, -50, 5, hex(0xffe060));
      break;
    }
    case 5: {  // ghost
      const Color m = hex(0xe8f4ff), d = hex(0x7a9ad8);
      c.glow(0, 0, 150, hex(0x8ac8ff, 0.4f));
      Points g = arc(0, 30, 95, 0, 180, 24);
      for (int i = 0; i <= 8; ++i) {
        // The arc ends at the lower left, so the hem continues from left to right and the outline
        // never crosses itself. Odd points are 22 px higher, which gives the ragged edge.
        const float x = -95 + 190 * static_cast<float>(i) / 8.0f;
        g.push_back({x, -110 + ((i % 2) ? 22.0f : 0.0f)});
      }
      c.polyO(g, m, alpha(d, 0.9f), kInk, 5);
      c.ellipse(-20, 40, 22, 30, hex(0x1a1a3a));
      c.ellipse(30, 40, 20, 28, hex(0x1a1a3a));
      c.circle(-26, 50, 6, hex(0xffffff));
      c.circle(24, 50, 6, hex(0xffffff));
      c.ellipse(4, -20, 18, 24, hex(0x1a1a3a));
      c.polyO({{90, 0}, {140, 30}, {130, -10}}, m, d, kInk, 4);
      c.polyO({{-90, 0}, {-140, 40}, {-130, 0}}, m, d, kInk, 4);
      break;
    }
    case 6: {  // cyclops with tentacles
      const Color m = hex(0x3ad0c0), d = hex(0x0a5a60);
      // The five arms leave at -126, -108, -90, -72 and -54 degrees, spreading evenly around
      // straight down. The round body covers their roots.
      for (int i = 0; i < 5; ++i)
        tentacle(c, {-60.0f + 30.0f * i, -40}, -90.0f + (i - 2) * 18.0f, 95, 18, 14, shade(m, 0.9f), tint(d, 0.2f));
      c.circleO(0, 20, 90, tint(m, 0.3f), d, kInk, 5);
      c.sphereShade(0, 20, 90, 0.6f);
      eye(c, -8, 34, 44, hex(0xff7a1a), -0.4f, true);
      brow(c, -8, 88, 50, -4);
      fangs(c, -8, -30, 40, 22, hex(0x6a1020));
      break;
    }
    case 7: {  // fire imp
      const Color m = hex(0xff5030), d = hex(0x8a1008);
      c.glow(0, 0, 150, hex(0xff6020, 0.45f));
      monsterShadow(c, 80);
      c.polyO({{60, -40}, {130, -30}, {145, 10}, {125, -10}, {80, -10}}, m, d, kInk, 4);
      // mirrored() completes a right half, so the list begins and ends on the axis at x = 0. The
      // tail comes earlier to stay behind the body.
      c.polyO(mirrored({{0, -120}, {40, -120}, {70, -30}, {80, 40}, {0, 40}}), tint(m, 0.2f), d, kInk, 5);
      c.circleO(0, 60, 70, tint(m, 0.3f), d, kInk, 5);
      c.polyO({{-40, 110}, {-80, 170}, {-20, 125}}, hex(0x3a1010), hex(0x100404), kInk, 4);
      c.polyO({{40, 110}, {80, 170}, {20, 125}}, hex(0x3a1010), hex(0x100404), kInk, 4);
      for (int i = 0; i < 5; ++i)
        c.polyV(flame(-50.0f + 25.0f * i, 112, 30, 40 + 10.0f * (i % 2), 90), hex(0xffe060, 0.9f), hex(0xff4010, 0.8f));
      glowEye(c, -26, 68, 12, hex(0xffe040));
      glowEye(c, 26, 68, 12, hex(0xffe040));
      fangs(c, 0, 28, 34, 18, hex(0x3a0404));
      break;
    }
    case 8: {  // ice yeti
      const Color m = hex(0xf4fbff), d = hex(0x8ab8e0);
      monsterShadow(c, 120);
      // Twenty-four points with little variation give a shaggy yet round body. The hands follow
      // and overlap its sides.
      c.polyO(blob(0, -20, 105, 0.12f, 24, rng), m, d, kInk, 5);
      c.polyO(blob(-105, -20, 34, 0.2f, 12, rng), m, d, kInk, 4);
      c.polyO(blob(105, -20, 34, 0.2f, 12, rng), m, d, kInk, 4);
      c.ellipseO(-6, 30, 60, 48, hex(0x9ad0f0), hex(0x4a80b0), kInk, 3);
      eye(c, -30, 40, 15, hex(0x2a6ae0), -0.4f);
      eye(c, 16, 40, 14, hex(0x2a6ae0), -0.4f);
      fangs(c, -8, 6, 30, 16, hex(0x2a1a4a));
      for (int i = 0; i < 5; ++i)
        c.polyO({{-70.0f + 35 * i, 90}, {-60.0f + 35 * i, 125}, {-50.0f + 35 * i, 88}}, hex(0xffffff), hex(0x9ad8ff), kInk, 2);
      break;
    }
    case 9: {  // horned demon knight
      const Color m = hex(0x4a2a6a), d = hex(0x14081e), a = hex(0xff3a5a);
      c.glow(0, 10, 150, hex(0xb03aff, 0.35f));
      monsterShadow(c, 110);
      c.polyO(mirrored({{0, -125}, {70, -125}, {100, 10}, {60, 60}, {0, 60}}), m, d, kInk, 5);
      // The helmet reaches down to y = 20 and the torso up to 60, so it has to be painted second
      // to cover the collar.
      c.polyO(mirrored({{0, 140}, {30, 135}, {62, 80}, {60, 30}, {0, 20}}), tint(m, 0.15f), d, kInk, 5);
      c.polyO({{-50, 110}, {-120, 150}, {-100, 90}}, hex(0xf0e8d8), hex(0xa09078), kInk, 4);
      c.polyO({{50, 110}, {120, 150}, {100, 90}}, hex(0xf0e8d8), hex(0xa09078), kInk, 4);
      c.rect(0, 80, 90, 14, hex(0x0a0408), 4);
      glowEye(c, -22, 80, 9, a);
      glowEye(c, 22, 80, 9, a);
      c.polyO(star(0, -20, 30, 14, 5), a, shade(a, 0.5f), kInk, 3);
      // The weapon's shaft is drawn twice: 10 px of ink, then 5 px of steel on the same line,
      // leaving a 2.5 px outline on each side.
      c.line({{-130, -120}, {-120, 100}}, 10, kInk);
      c.line({{-130, -120}, {-120, 100}}, 5, hex(0xc8c8d8));
      c.polyO({{-122, 100}, {-150, 140}, {-118, 170}, {-92, 132}}, hex(0xe0e0f0), hex(0x7a7a90), kInk, 3);
      break;
    }
    // Reached by index 10 alone, since monster() clamps to 0..10. A new monster needs its own case
    // and a larger kMonsters.
    default: {  // the king of the last stage
      const Color m = hex(0xffb030), d = hex(0x8a3a08), a = hex(0xb03aff);
      c.glow(0, 0, 150, hex(0xffd060, 0.55f));
      for (int i = 0; i < 12; ++i) c.polyO(spikeAt(0, -10, 110, 15.0f * i - 75.0f + 180.0f, 14, 30), hex(0x6a1aa0), hex(0x2a0840), kInk, 3);
      c.circleO(0, -10, 112, tint(m, 0.3f), d, kInk, 6);
      c.bands(0, -10, 108, 6, alpha(hex(0xffe8a0), 0.5f), alpha(d, 0.4f), 5);
      c.sphereShade(0, -10, 112, 0.8f);
      eye(c, -40, 10, 24, a, -0.4f, true);
      eye(c, 34, 12, 21, a, -0.4f, true);
      eye(c, -2, 56, 14, a, -0.4f, true);
      brow(c, -40, 40, 30, -18);
      brow(c, 34, 40, 26, 20);
      fangs(c, -4, -55, 60, 32, hex(0x5a0a2a));
      // The crown's base at y = 90 is below the top of the head at 102, so it sits on the head
      // without a gap. It follows the third eye and the brows, and the jewels come after it.
      const Points crown{{-70, 90}, {-85, 150}, {-42, 118}, {0, 160}, {42, 118}, {85, 150}, {70, 90}};
      c.polyO(crown, hex(0xfff0a0), hex(0xc09020), kInk, 4);
      c.circle(0, 115, 10, hex(0xff3a5a));
      c.circle(-50, 108, 7, hex(0x3ad0ff));
      c.circle(50, 108, 7, hex(0x3ad0ff));
      break;
    }
  }
  return c.finish();
}

}  // namespace

eng::Sprite boss(int index) {
  // Clamping must come before the key is formed: index 35 then shares the key of boss 29 and
  // cannot read past the palette table. The builder captures index by reference, so it is valid
  // just for the length of this call.
  index = clampIndex(index, kBosses);
  return cached("boss/" + std::to_string(index), [&] { return buildBoss(index); });
}

eng::Sprite bossClearPicture(int index, int which) {
  index = clampIndex(index, kBosses);
  // Any which above 1 becomes 1, the badge. The suffixes clear0 and clear1 match the names the two
  // builders give their canvases.
  which = clampIndex(which, 2);
  return cached("boss/" + std::to_string(index) + "/clear" + std::to_string(which),
                [&] { return which == 0 ? buildClearPortrait(index) : buildBadge(index); });
}

eng::Sprite bossMarker(int index, bool beaten) {
  // The clamp keeps the palette lookup in range; beaten then chooses both the key and the picture,
  // so the two always agree.
  index = clampIndex(index, kBosses);
  return cached("boss/" + std::to_string(index) + (beaten ? "/marker1" : "/marker0"),
                [&] { return buildMarker(index, beaten); });
}

const std::vector<eng::Sprite>& bossBurstFrames() {
  // A static local is filled on the first call, and C++ lets just one thread do it. The returned
  // reference stays valid until the program ends.
  static const std::vector<eng::Sprite> frames = [] {
    std::vector<eng::Sprite> v;
    // Six frames, matching the division by 5 in buildBurst; another count would have to change
    // there as well or the fade would not end at zero.
    for (int f = 0; f < 6; ++f) v.push_back(cached("boss/burst/" + std::to_string(f), [&] { return buildBurst(f); }));
    return v;
  }();
  return frames;
}

eng::Sprite monster(int index) {
  // An index outside the range shows the nearest monster: a negative one gives the slime, a large
  // one the king.
  index = clampIndex(index, kMonsters);
  return cached("monster/" + std::to_string(index), [&] { return buildMonster(index); });
}

}  // namespace art
