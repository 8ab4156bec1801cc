// The thirty-one projectile skins: a glow that flies straight and a core, drawn
// pointing up, that spins.
#include <cmath>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// Shapes are placed around a centre origin with y pointing up, so a core has 36 units each way and
// a glow 56. Core outlines run to about 32 and the comet tail to 34; anything drawn further out
// risks being cut off at the canvas edge.
constexpr int kCoreSize = 72;
constexpr int kGlowSize = 112;

// Colours are packed as 0xRRGGBB without alpha; opacity is given where a colour is used.
struct BulletLook {
  uint32_t main, light, glow;
};

// Colours of each skin: body, highlight, light.
constexpr BulletLook kLooks[kBulletSkins] = {
    {0x3ad8ff, 0xffffff, 0x2ab8ff},  // 0 plain bolt
    {0xffc21a, 0xfff6b0, 0xffb000},  // 1 star
    {0xff4f9a, 0xffd0e4, 0xff3a8a},  // 2 heart
    {0x28e8ff, 0xe0ffff, 0x00c8ff},  // 3 ring
    {0x3cff8a, 0xd8ffe8, 0x10e070},  // 4 crystal
    {0xff6a1a, 0xfff0a0, 0xff4a00},  // 5 flame
    {0x4a7aff, 0xd8e4ff, 0x3a5aff},  // 6 plasma orb
    {0xc8d0dc, 0xffffff, 0xff4a5a},  // 7 shuriken
    {0xffe680, 0xfffbe0, 0xffd040},  // 8 crescent
    {0xfff040, 0xffffff, 0xffe000},  // 9 lightning
    {0xd8f6ff, 0xffffff, 0x8fdcff},  // 10 snowflake
    {0x6ae04a, 0xe0ffc0, 0x4ac020},  // 11 leaf
    {0xc86aff, 0xf6e0ff, 0xa040ff},  // 12 sparkle
    {0xff9a20, 0xfff0a0, 0xff7a00},  // 13 sun
    {0x40ffd8, 0xe0fff8, 0x20e0c0},  // 14 atom
    {0xff3a3a, 0xffc8c8, 0xff2020},  // 15 triangle
    {0x20d0c0, 0xc8fff8, 0x00b0a0},  // 16 hexagon
    {0xff50e0, 0xffe0fa, 0xe030d0},  // 17 spiral
    {0x7ac8ff, 0xffffff, 0x4aa8ff},  // 18 comet
    {0xffd84a, 0xfff8d0, 0x40d8ff},  // 19 twin orbs
    {0xfff2c0, 0xffffff, 0xffd870},  // 20 holy cross
    {0x5affb0, 0xe8fff4, 0x20ff90},  // 21 arrow
    {0xff7ad0, 0xffe6f6, 0xff50c0},  // 22 music note
    {0x40d860, 0xd8ffe0, 0x20c040},  // 23 clover
    {0xb8a070, 0xfff0c8, 0xffa030},  // 24 gear
    {0xffffff, 0xffffff, 0xff3a3a},  // 25 eye
    {0xff9a4a, 0xffe0b0, 0xff8030},  // 26 ringed planet
    {0x5a8aff, 0xd8e6ff, 0x5a6aff},  // 27 cube
    {0xff4040, 0xffffff, 0xffffff},  // 28 rainbow
    {0xf4f0e8, 0xffffff, 0x80ff60},  // 29 skull
    {0x1a0a2a, 0xf0c0ff, 0xc050ff},  // 30 black hole
};

// Indexes kLooks before the switch, so skin must already be in range; bulletCore clamps it. Shapes
// stack in call order, which is why the dark ink silhouette usually goes down first and a slightly
// smaller body covers its middle, leaving a rim. Skins 5, 25, 28 and 30 use fixed colours, so only
// the glow entry of their kLooks rows affects the result.
void drawCore(Canvas& c, int skin) {
  const BulletLook& L = kLooks[skin];
  const Color m = hex(L.main), li = hex(L.light), dk = shade(hex(L.main), 0.45f);
  // Ink blends the skin's own colour with near-black, so each outline keeps a trace of its hue.
  const Color ink = mix(hex(L.main), hex(0x0a0a20), 0.75f);
  switch (skin) {
    case 0: {
      // The corner radius is half the width in all three bars (8 of 16, 6 of 12, 2.5 of 5), which
      // gives fully rounded ends. The body is 4 smaller in both directions, so 2 units of ink show
      // all round.
      c.rect(0, 0, 16, 50, ink, 8);
      c.rectV(0, 0, 12, 46, li, m, 6);
      c.rect(0, 6, 5, 30, hex(0xffffff, 0.95f), 2.5f);
      break;
    }
    case 1: {
      const Points s = star(0, 0, 28, 12, 5);
      c.poly(star(0, 0, 31, 14, 5), ink);
      c.polyV(s, li, m);
      c.poly(star(0, 2, 14, 6, 5), hex(0xffffff, 0.6f));
      break;
    }
    case 2: {
      Points h;
      // Samples the heart curve at 41 points, the last landing on the first to close it. At i =
      // 20, t is pi and the point is about (0, -22.7), the bottom tip; at i = 0 it is about (0,
      // 6.7), the notch. The exponent in pow must stay a whole number, because sin(t) is negative
      // over half the loop and a fractional power would give NaN.
      for (int i = 0; i <= 40; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 40.0f;
        h.push_back({1.6f * 16 * std::pow(std::sin(t), 3.0f),
                     1.6f * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)) / 1.2f});
      }
      c.poly(xform(h, 1.1f, 1.1f, 0, 0, 2), ink);
      c.polyV(h, li, m);
      c.ellipse(-10, 10, 7, 4, hex(0xffffff, 0.8f), 30);
      break;
    }
    case 3: {
      c.ring(0, 0, 22, 12, ink);
      c.ring(0, 0, 22, 9, m);
      c.ring(0, 0, 24, 3, li);
      c.poly(star(16, 16, 10, 3, 4), hex(0xffffff));
      break;
    }
    case 4: {
      const Points g{{0, 32}, {14, 8}, {10, -28}, {-10, -28}, {-14, 8}};
      // The outline precedes the fill, so the fill hides the part of the stroke that falls inside
      // and only the outer edge stays dark.
      c.outline(g, 4, ink);
      c.polyV(g, li, m);
      c.poly({{0, 32}, {14, 8}, {0, 4}}, hex(0xffffff, 0.55f));
      c.poly({{0, 4}, {10, -28}, {-10, -28}}, alpha(dk, 0.6f));
      break;
    }
    case 5: {
      c.polyV(flame(0, -22, 34, 56, 90), hex(0xffd040), hex(0xe0300a));
      c.polyV(flame(0, -20, 20, 36, 90), hex(0xfffbe0), hex(0xffa020));
      break;
    }
    case 6: {
      c.circle(0, 0, 22, ink);
      c.circleR(0, 0, 20, li, m);
      Points sw;
      // Two full turns with the radius growing from 0 to 16, which keeps the 3-wide line inside
      // the body of radius 20.
      for (int i = 0; i <= 30; ++i) {
        const float t = static_cast<float>(i) / 30.0f;
        const float a = t * 4 * kPi;
        sw.push_back({16 * t * std::cos(a), 16 * t * std::sin(a)});
      }
      c.line(sw, 3, hex(0xffffff, 0.85f));
      break;
    }
    case 7: {
      for (int i = 0; i < 4; ++i) {
        const Points blade{{0, 0}, {10, 8}, {0, 32}, {-4, 6}};
        c.polyV(xform(blade, 1, 1, 90.0f * static_cast<float>(i), 0, 0), li, dk);
        // Here the outline follows the fill, so the edges between blades stay visible. The hub
        // drawn after the loop covers the point where the four blades meet.
        c.outline(xform(blade, 1, 1, 90.0f * static_cast<float>(i), 0, 0), 2, ink);
      }
      c.circle(0, 0, 7, hex(0xff4a5a));
      c.circle(0, 0, 3, hex(0x301018));
      break;
    }
    case 8: {
      const Points moon = crescent(0, 0, 26, 200, 14);
      c.outline(moon, 4, ink);
      c.polyV(moon, li, m);
      break;
    }
    case 9: {
      const Points bolt{{6, 32}, {-12, 2}, {0, 2}, {-8, -32}, {14, 4}, {2, 4}};
      c.outline(bolt, 4, ink);
      c.polyV(bolt, li, m);
      break;
    }
    case 10: {
      for (int i = 0; i < 6; ++i) {
        const float a = 60.0f * static_cast<float>(i);
        // Each arm is modelled pointing up and then turned about the origin in 60 degree steps.
        // The 5-wide dark stroke under the 3-wide light one leaves a rim of 1, and the hexagon at
        // the end hides the crossing strokes.
        c.line(xform({{0, 0}, {0, 28}}, 1, 1, a, 0, 0), 5, alpha(dk, 0.8f));
        c.line(xform({{0, 0}, {0, 28}}, 1, 1, a, 0, 0), 3, li);
        c.line(xform({{-7, 24}, {0, 16}, {7, 24}}, 1, 1, a, 0, 0), 3, li);
      }
      c.poly(ngon(0, 0, 7, 6), m);
      break;
    }
    case 11: {
      const Points leaf = lens({0, -30}, {0, 30}, 30, 16);
      c.outline(leaf, 4, ink);
      c.polyV(leaf, li, m);
      c.line({{0, -30}, {0, 26}}, 2.5f, alpha(dk, 0.9f));
      for (int i = 0; i < 3; ++i) {
        const float y = -12 + 12.0f * static_cast<float>(i);
        c.line({{0, y}, {9, y + 9}}, 2, alpha(dk, 0.8f));
        c.line({{0, y}, {-9, y + 9}}, 2, alpha(dk, 0.8f));
      }
      break;
    }
    case 12: {
      c.poly(star(0, 0, 32, 8, 4), ink);
      c.polyV(star(0, 0, 29, 6, 4), li, m);
      // The extra 45 degrees puts these small points between the four large ones.
      c.poly(star(0, 0, 14, 4, 4, 45), hex(0xffffff, 0.9f));
      break;
    }
    case 13: {
      c.poly(star(0, 0, 32, 20, 12), ink);
      c.polyV(star(0, 0, 30, 19, 12), hex(0xffd040), m);
      c.circleR(0, 0, 16, li, hex(0xffb020));
      break;
    }
    case 14: {
      for (int i = 0; i < 3; ++i) {
        // An ellipse looks the same after half a turn, so steps of 60 degrees space three orbits
        // evenly. The added 90 stands the first one upright.
        Points e = ellipsePath(0, 0, 28, 9, 36, 60.0f * static_cast<float>(i) + 90.0f);
        c.outline(e, 3, m);
      }
      c.circle(0, 0, 8, ink);
      c.circleR(0, 0, 7, li, m);
      break;
    }
    case 15: {
      const Points t = ngon(0, -2, 30, 3);
      c.outline(t, 5, ink);
      c.polyV(t, li, m);
      c.poly(ngon(0, -2, 12, 3), hex(0xffffff, 0.7f));
      break;
    }
    case 16: {
      c.poly(ngon(0, 0, 28, 6), ink);
      c.polyV(ngon(0, 0, 25, 6), li, m);
      c.poly(ngon(0, 0, 14, 6), alpha(dk, 0.8f));
      c.poly(ngon(0, 0, 8, 6), hex(0xffffff, 0.85f));
      break;
    }
    case 17: {
      for (int arm = 0; arm < 2; ++arm) {
        Points sp;
        for (int i = 0; i <= 30; ++i) {
          const float t = static_cast<float>(i) / 30.0f;
          // Each arm winds 1.6 turns while its radius grows from 4 to 28. The second starts half a
          // turn later, and the white hub of radius 7 covers both inner ends.
          const float a = t * 3.2f * kPi + static_cast<float>(arm) * kPi;
          sp.push_back({(4 + 24 * t) * std::cos(a), (4 + 24 * t) * std::sin(a)});
        }
        c.line(sp, 6, m);
        c.line(sp, 2.5f, li);
      }
      c.circle(0, 0, 7, hex(0xffffff));
      break;
    }
    case 18: {
      // The tail fades to zero alpha at its narrow end. It goes down before the head, whose ink
      // disc is about 14.8 wide to each side at y = 4 and so hides the tail's 13-wide corners.
      c.polyV({{-13, 4}, {13, 4}, {3, -34}, {-3, -34}}, alpha(li, 0.9f), alpha(m, 0.0f));
      c.circle(0, 10, 16, ink);
      c.circleR(0, 10, 14, hex(0xffffff), m);
      break;
    }
    case 19: {
      c.circle(0, 14, 13, ink);
      c.circleR(0, 14, 11, hex(0xffffff), m);
      // The lower orb has its own blue, so it needs its own dark rim instead of the shared ink.
      c.circle(0, -14, 13, mix(hex(0x40d8ff), hex(0x0a0a20), 0.7f));
      c.circleR(0, -14, 11, hex(0xffffff), hex(0x40d8ff));
      // Spans exactly the gap between the orb bodies: 14 - 11 = 3 above and -3 below.
      c.line({{0, 3}, {0, -3}}, 4, hex(0xffffff, 0.8f));
      break;
    }
    case 20: {
      // Both ink bars come before both fills; otherwise the crossbar's ink would cut a dark band
      // across the upright.
      c.rect(0, 0, 16, 58, ink, 5);
      c.rect(0, 8, 44, 16, ink, 5);
      c.rectV(0, 0, 11, 53, li, m, 4);
      c.rectV(0, 8, 39, 11, li, m, 4);
      c.circle(0, 8, 5, hex(0xffffff));
      break;
    }
    case 21: {
      const Points arrow{{0, 32}, {16, 10}, {6, 10}, {6, -30}, {-6, -30}, {-6, 10}, {-16, 10}};
      c.outline(arrow, 4, ink);
      c.polyV(arrow, li, m);
      break;
    }
    case 22: {
      c.ellipse(-8, -18, 11, 8, ink, 25);
      c.ellipse(-8, -18, 9, 6, m, 25);
      c.rect(2, 4, 5, 44, m, 2);
      c.polyV({{2, 26}, {18, 16}, {18, 6}, {2, 14}}, li, m);
      break;
    }
    case 23: {
      // Ink for all four leaves is laid down before any fill. Neighbouring centres are about 18.4
      // apart, less than 13 + 11, so drawing leaf by leaf would put one leaf's ink over the
      // previous leaf's fill.
      for (int i = 0; i < 4; ++i) {
        const float a = (45.0f + 90.0f * static_cast<float>(i)) * kPi / 180.0f;
        c.circle(13 * std::cos(a), 13 * std::sin(a), 13, ink);
      }
      for (int i = 0; i < 4; ++i) {
        const float a = (45.0f + 90.0f * static_cast<float>(i)) * kPi / 180.0f;
        c.circleR(13 * std::cos(a), 13 * std::sin(a), 11, li, m);
      }
      c.circle(0, 0, 4, hex(0xffffff, 0.8f));
      break;
    }
    case 24: {
      c.poly(star(0, 0, 31, 24, 10), ink);
      c.polyV(star(0, 0, 28, 22, 10), li, m);
      c.circle(0, 0, 17, m);
      c.circle(0, 0, 8, ink);
      c.ring(0, 0, 12, 2, li);
      break;
    }
    case 25: {
      const Points eye = lens({-30, 0}, {30, 0}, 34, 18);
      c.outline(eye, 4, hex(0x300810));
      c.poly(eye, hex(0xffffff));
      c.circle(0, 0, 12, hex(0xff3a3a));
      c.circle(0, 0, 6, hex(0x100408));
      c.circle(-4, 4, 3, hex(0xffffff));
      break;
    }
    case 26: {
      // A unit half circle is stretched to 30 by 9 and tilted. This darker upper half goes behind
      // the planet and the lower half is drawn after it, so the ring appears to pass around the
      // body.
      Points back = xform(arc(0, 0, 1, 0, 180, 20), 30, 9, -20, 0, 0);
      c.line(back, 4, shade(li, 0.7f));
      c.circle(0, 0, 17, ink);
      c.circleV(0, 0, 15, li, m);
      c.line(xform(arc(0, 0, 1, 180, 360, 20), 30, 9, -20, 0, 0), 4, li);
      break;
    }
    case 27: {
      const float s = 24;
      // The three faces share the corner at the origin. The factor 0.87 approximates cos 30, so
      // their outer corners match the hexagon of radius s used for the outline; changing s scales
      // both together.
      const Points top{{0, s}, {s * 0.87f, s * 0.5f}, {0, 0}, {-s * 0.87f, s * 0.5f}};
      const Points left{{-s * 0.87f, s * 0.5f}, {0, 0}, {0, -s}, {-s * 0.87f, -s * 0.5f}};
      const Points right{{s * 0.87f, s * 0.5f}, {0, 0}, {0, -s}, {s * 0.87f, -s * 0.5f}};
      c.outline(ngon(0, 0, s, 6), 5, ink);
      c.poly(top, li);
      c.poly(left, m);
      c.poly(right, dk);
      break;
    }
    case 28: {
      const uint32_t rainbow[] = {0xff4040, 0xffa030, 0xfff040, 0x40e060, 0x40a0ff, 0xa060ff};
      // Must run from large to small: radii go 28, 24, down to 8, and each disc covers all but a
      // 4-wide band of the one before.
      for (int i = 0; i < 6; ++i) c.circle(0, 0, 28.0f - 4.0f * static_cast<float>(i), hex(rainbow[i]));
      c.circleR(0, 0, 5, hex(0xffffff), hex(0xffffff, 0.5f));
      break;
    }
    case 29: {
      c.circle(0, 6, 22, ink);
      c.rect(0, -14, 24, 16, ink, 4);
      c.circleV(0, 6, 20, li, m);
      c.rectV(0, -14, 20, 13, m, shade(m, 0.8f), 3);
      c.ellipse(-8, 4, 6, 7, hex(0x1a1420));
      c.ellipse(8, 4, 6, 7, hex(0x1a1420));
      c.glow(-8, 4, 5, hex(0x80ff60, 0.9f));
      c.glow(8, 4, 5, hex(0x80ff60, 0.9f));
      c.poly({{0, -4}, {3, -9}, {-3, -9}}, hex(0x1a1420));
      for (int i = -1; i <= 1; ++i) c.line({{4.0f * i * 1.5f, -10}, {4.0f * i * 1.5f, -19}}, 1.5f, hex(0x1a1420));
      break;
    }
    // Draws skin 30, and would also catch a newly added skin that has no case of its own.
    default: {
      Shape& disk = c.ring(0, 0, 22, 10, hex(0xc050ff, 0.9f));
      // The blend mode is set before another shape is added, so the code does not rely on the
      // reference outliving later calls on the canvas.
      disk.blend = eng::Blend::Add;
      c.line(xform(arc(0, 0, 1, 0, 360, 40), 32, 10, 25, 0, 0), 4, hex(0xffd8ff));
      // Comes after the disk and the tilted ellipse so that it blacks out their middle, leaving
      // the ellipse visible only where it sticks out past radius 15.
      c.circle(0, 0, 15, hex(0x0a0410));
      c.ring(0, 0, 15, 2, hex(0xffb0ff));
      break;
    }
  }
}

eng::Sprite buildCore(int skin) {
  Canvas c("bullet/core/" + std::to_string(skin), kCoreSize, kCoreSize);
  drawCore(c, skin);
  return c.finish();
}

// Two soft lights are layered, a wide one of radius 52 and a paler one of radius 30, both within
// the 56 available on each side.
eng::Sprite buildGlow(int skin) {
  Canvas c("bullet/glow/" + std::to_string(skin), kGlowSize, kGlowSize);
  const Color g = hex(kLooks[skin].glow);
  c.glow(0, 0, 52, alpha(g, 0.55f));
  c.glow(0, 0, 30, alpha(tint(g, 0.4f), 0.7f));
  if (skin == 0) {
    // the plain bolt streaks: a longer light along the flight line
    c.ellipse(0, -14, 10, 40, alpha(g, 0.35f)).blend = eng::Blend::Add;
  }
  return c.finish();
}

}  // namespace

// Clamping comes before the key is built, so an out-of-range skin shares the cache entry of the
// skin it is clamped to. The lambda captures the local skin by reference and so must run before
// this function returns; the same holds for the two functions below.
eng::Sprite bulletCore(int skin) {
  skin = clampIndex(skin, kBulletSkins);
  return cached("bullet/core/" + std::to_string(skin), [&] { return buildCore(skin); });
}

eng::Sprite bulletGlow(int skin) {
  skin = clampIndex(skin, kBulletSkins);
  return cached("bullet/glow/" + std::to_string(skin), [&] { return buildGlow(skin); });
}

// Bakes glow and core into one sprite, for uses where the core need not spin separately. The
// canvas takes the larger glow size, and the glow is embedded first so the core sits on top. Its
// builder calls bulletGlow and bulletCore, so cached is entered again, under different keys, while
// this entry is still being built.
eng::Sprite bullet(int skin) {
  skin = clampIndex(skin, kBulletSkins);
  return cached("bullet/" + std::to_string(skin), [&] {
    Canvas c("bullet/" + std::to_string(skin), kGlowSize, kGlowSize);
    c.embed(bulletGlow(skin), 0, 0, 1);
    c.embed(bulletCore(skin), 0, 0, 1);
    return c.finish();
  });
}

}  // namespace art
