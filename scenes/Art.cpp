// Backdrops of the scenes, the title emblem, the illustrated pages (intro, tutorial,
// story, ending) and the list of every picture of the catalogue.
#include "scenes/Art.h"

#include <cmath>
#include <string>

#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// Draws the pictures in code and hands them out as sprites. A public function clamps its index
// where it has one, makes a key, and gives cached() a lambda that runs the matching build
// function; the Canvas inside is made with the same key, so both texts must change together.
// Coordinates start at the middle of a canvas with y upwards, and later shapes cover earlier ones,
// so the order of calls is the depth of the picture. Random details come from generators with
// fixed seeds. Pages embed other sprites, so building one can enter cached() again from inside a
// build.
constexpr int kScreenW = 1280, kScreenH = 720;

// Puts a haze on each of the four corners, with a radius of 1.1 times half the height. On a 1280
// by 720 canvas that is 396 around (±640, ±360), which leaves the middle untouched since it lies
// about 734 from a corner. The backdrops call it last so that it tints everything beneath.
void vignette(Canvas& c, Color col) {
  const float w = static_cast<float>(c.width()) * 0.5f, h = static_cast<float>(c.height()) * 0.5f;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2) c.haze(w * static_cast<float>(sx), h * static_cast<float>(sy), h * 1.1f, col);
}

// Scatters seven glows around (x, y), up to r sideways but only half that vertically, so the cloud
// lies flat. The colours alternate starting with b, giving four of b and three of a. The picture
// depends on the order of the draws from `rng`: one more draw in the loop would move every glow
// after it.
void nebula(Canvas& c, float x, float y, float r, Color a, Color b, uint64_t seed) {
  Rng rng(seed);
  for (int i = 0; i < 7; ++i) {
    const float ox = rng.uniform(-r, r), oy = rng.uniform(-r * 0.5f, r * 0.5f);
    c.glow(x + ox, y + oy, r * rng.uniform(0.5f, 0.9f), i % 2 ? a : b);
  }
}

// Builds one filled shape from the lower left corner, 65 ridge points and the lower right corner.
// The second, faster wave keeps the ridge from looking like a plain sine, and the height stays
// within 1.4 times amp of baseY: -120 with amp 40 gives -176 to -64. `freq` is in radians per
// unit, so 0.006 makes about 1.2 waves across 1280.
void hills(Canvas& c, float baseY, float amp, float freq, float phase, Color top, Color bottom) {
  const float w = static_cast<float>(c.width()) * 0.5f, h = static_cast<float>(c.height()) * 0.5f;
  Points p{{-w - 2, -h - 2}};
  for (int i = 0; i <= 64; ++i) {
    const float x = -w + 2 * w * static_cast<float>(i) / 64.0f;
    const float y = baseY + amp * std::sin(x * freq + phase) + amp * 0.4f * std::sin(x * freq * 2.7f + phase * 1.3f);
    p.push_back({x, y});
  }
  p.push_back({w + 2, -h - 2});
  c.polyV(p, top, bottom);
}

// Grows a stem of 11 points from its foot at (x, y). The sine bends it by at most 8% of the height
// near the middle and brings the tip almost back above the foot. The added 2 keeps small plants
// visible: at height 50 the stem is 4.5 wide and the bulb's radius 5.5.
void alienPlant(Canvas& c, float x, float y, float h, Color stem, Color bulb) {
  Points s;
  for (int i = 0; i <= 10; ++i) {
    const float t = static_cast<float>(i) / 10.0f;
    s.push_back({x + std::sin(t * 3.0f) * h * 0.08f, y + h * t});
  }
  c.line(s, h * 0.05f + 2, stem);
  const Vec2 tip = s.back();
  c.glow(tip.x, tip.y, h * 0.25f, alpha(bulb, 0.6f));
  c.circle(tip.x, tip.y, h * 0.07f + 2, bulb);
}

// Each case paints from back to front, from the sky that fills the canvas to the vignette. A scene
// without a case of its own gets the splash picture.
eng::Sprite buildBackground(int scene) {
  Canvas c("background/" + std::to_string(scene), kScreenW, kScreenH, 72);
  const float W = kScreenW, H = kScreenH;
  switch (scene) {
    case kBackdropField: {
      c.rectV(0, 0, W, H, hex(0x060824), hex(0x22104a));
      nebula(c, 260, 120, 260, hex(0x7a3aff, 0.22f), hex(0x2a6aff, 0.2f), 11);
      nebula(c, -300, 200, 200, hex(0xff4ab0, 0.1f), hex(0x5a3aff, 0.16f), 12);
      nebula(c, 420, -220, 220, hex(0x2ad0ff, 0.12f), hex(0x7a3aff, 0.14f), 13);
      c.glow(0, 0, 700, hex(0x3a2aa0, 0.15f));
      // a dust lane across the sky
      for (int i = 0; i < 9; ++i) {
        // Nine glows run from (-640, 260) to (640, -160). Neighbours are about 168 apart with a
        // radius of 190, so they overlap into one band.
        const float t = static_cast<float>(i) / 8.0f;
        c.glow(-640 + 1280 * t, 260 - 420 * t, 190, hex(0x8a6aff, 0.07f));
      }
      c.stars(380, hex(0xffffff, 0.9f), 21);
      c.stars(40, hex(0xd8e8ff, 1.0f), 22);
      // far planets
      c.circleV(470, 230, 38, hex(0xff9ab0, 0.55f), hex(0x5a1a6a, 0.55f));
      // Shares the centre and radius of the disc before it; moving one without the other would
      // slide the shadow off the planet.
      c.poly(crescent(470, 230, 38, 135, 30), hex(0x0a0820, 0.5f));
      c.glow(470, 230, 60, hex(0xff8ad0, 0.15f));
      c.circleV(-180, 280, 14, hex(0x9ae8ff, 0.6f), hex(0x2a4aa0, 0.6f));
      // a distant spiral galaxy
      for (int arm = 0; arm < 2; ++arm) {
        Points sp;
        for (int i = 0; i <= 30; ++i) {
          const float t = static_cast<float>(i) / 30.0f;
          // Each arm turns 5 radians while its radius grows from 4 to 64, and the second starts
          // half a turn later. The factor 0.45 on y flattens the spiral so that it seems tilted.
          const float a = t * 5.0f + static_cast<float>(arm) * kPi;
          sp.push_back({-420 + (4 + 60 * t) * std::cos(a), 120 + (4 + 60 * t) * std::sin(a) * 0.45f});
        }
        // The drawing call returns the shape just added, so the blend is set on that shape alone.
        // Adding light suits glowing things, which should brighten what lies behind.
        c.line(sp, 9, hex(0xc8b0ff, 0.18f)).blend = eng::Blend::Add;
      }
      c.glow(-420, 120, 34, hex(0xfff0d0, 0.5f));
      vignette(c, hex(0x02020a, 0.55f));
      break;
    }
    case kBackdropBoss: {
      c.rectV(0, 0, W, H, hex(0x12020a), hex(0x3a0610));
      nebula(c, 200, 80, 300, hex(0xff2a1a, 0.2f), hex(0xa01040, 0.22f), 31);
      nebula(c, -380, -120, 220, hex(0xff6a1a, 0.12f), hex(0x6a0a30, 0.2f), 32);
      c.stars(220, hex(0xffd8c8, 0.8f), 33);
      // a dying red sun behind the arena
      c.glow(300, 60, 380, hex(0xff3a10, 0.35f));
      // The glow, the disc and the ring share the centre (300, 60) and have to move together.
      c.circleR(300, 60, 150, hex(0xff7a3a, 0.5f), hex(0x8a0a0a, 0.35f));
      c.ring(300, 60, 190, 6, hex(0xff5a20, 0.25f)).blend = eng::Blend::Add;
      // One generator serves the rocks, the embers and the fissures in turn. Changing the number
      // of rocks or their draws also shifts all that follows.
      Rng rng(34);
      for (int i = 0; i < 9; ++i) {
        const float x = rng.uniform(-620, 620), y = rng.uniform(-340, 340);
        const float r = rng.uniform(14, 46);
        Points rock = blob(x, y, r, 0.3f, 12, rng);
        c.poly(rock, hex(0x1a0608, 0.92f));
        c.outline(rock, 2, hex(0xff4a20, 0.35f));
      }
      for (int i = 0; i < 40; ++i) {
        const float x = rng.uniform(-640, 640), y = rng.uniform(-360, 360);
        c.glow(x, y, rng.uniform(3, 7), hex(0xff8a3a, 0.8f));
      }
      // lava fissures on a broken floor of rock below
      hills(c, -300, 18, 0.01f, 1.0f, hex(0x2a0a0c), hex(0x0a0204));
      // Six cracks start 220 apart, from x -560 to 540, at the base height of the floor and run
      // down to the canvas edge at -360. They come after the hills, which would hide them.
      for (int i = 0; i < 6; ++i) {
        const float x = -560 + 220.0f * static_cast<float>(i);
        c.line(jagged({x, -300}, {x + rng.uniform(-80, 80), -360}, 4, 14, rng), 5, hex(0xff6a1a, 0.9f)).blend =
            eng::Blend::Add;
      }
      vignette(c, hex(0x000000, 0.6f));
      break;
    }
    case kBackdropStage:
    case kBackdropStageCleared: {
      // Both states use the same shapes and seeds for the moons, ridges and spires, so the player
      // sees the same place before and after; what differs is the colours, the number of stars and
      // what hangs in the sky.
      const bool cleared = scene == kBackdropStageCleared;
      c.rectV(0, 0, W, H, cleared ? hex(0x3a2a7a) : hex(0x04202a), cleared ? hex(0xffb060) : hex(0x0e6a64));
      c.stars(cleared ? 60 : 160, hex(0xffffff, cleared ? 0.5f : 0.8f), 41);
      if (cleared) {
        c.glow(0, -160, 520, hex(0xffd080, 0.6f));
        c.circleR(0, -190, 120, hex(0xfffbe0), hex(0xffc060));
        for (int i = 0; i < 16; ++i) {
          // Sixteen steps of 22.5 degrees close the circle. Each beam is a thin triangle with its
          // point at the origin, turned and then moved to the sun's centre at (0, -190).
          const float a = 22.5f * static_cast<float>(i);
          c.poly(xform({{0, 0}, {-30, 700}, {30, 700}}, 1, 1, a, 0, -190), hex(0xfff0c0, 0.07f)).blend = eng::Blend::Add;
        }
      } else {
        nebula(c, -200, 200, 260, hex(0x2affd0, 0.12f), hex(0x2a8aff, 0.12f), 42);
      }
      // two moons
      c.circleV(-420, 220, 70, cleared ? hex(0xfff0d8) : hex(0xd8fff0), cleared ? hex(0xe0a070) : hex(0x6ab8a0));
      c.craters(-420, 220, 66, 6, hex(0x000000, 0.15f), hex(0xffffff, 0.2f), 43);
      c.poly(crescent(-420, 220, 70, 135, 50), cleared ? hex(0x6a2a5a, 0.4f) : hex(0x04202a, 0.45f));
      c.circleV(-300, 290, 26, hex(0xffd0f0), hex(0xb06aa0));
      // The first colour of each pair is the top of a ridge, the second its bottom. The ridges are
      // drawn at -120, -230 and -320, far to near, so each one covers the lower part of the one
      // behind.
      const Color far1 = cleared ? hex(0xc86a8a) : hex(0x0f5a5a), far2 = cleared ? hex(0x8a3a6a) : hex(0x083a40);
      const Color near1 = cleared ? hex(0x7a2a5a) : hex(0x0a4a3a), near2 = cleared ? hex(0x3a0a2a) : hex(0x02201a);
      hills(c, -120, 40, 0.006f, 0.5f, far1, far2);
      // crystal spires on the far ridge
      Rng rng(44);
      for (int i = 0; i < 7; ++i) {
        // Spires are 32 wide and stand on y -140, so their tips end between -80 and 0. Their lower
        // colour is that of the far ridge, which lets the foot melt into it.
        const float x = rng.uniform(-600, 600), h = rng.uniform(60, 140);
        const Points sp{{x - 16, -140}, {x, -140 + h}, {x + 16, -140}};
        c.polyV(sp, cleared ? hex(0xffe0f0, 0.8f) : hex(0x7affe0, 0.7f), alpha(far2, 0.8f));
      }
      hills(c, -230, 30, 0.009f, 2.0f, near1, near2);
      for (int i = 0; i < 14; ++i) {
        // Plants stand 95 apart, from -620 to 615. The shift of at most 20 breaks the regular
        // spacing without letting two neighbours change places.
        const float x = -620 + 95.0f * static_cast<float>(i) + rng.uniform(-20, 20);
        alienPlant(c, x, -260 + rng.uniform(-30, 10), rng.uniform(50, 110), cleared ? hex(0x4a1a3a) : hex(0x0a3a2a),
                   cleared ? hex(0xffe080) : (i % 2 ? hex(0x6affd0) : hex(0xff7ad0)));
      }
      hills(c, -320, 14, 0.013f, 4.0f, shade(near2, 0.8f), hex(0x000000));
      vignette(c, hex(0x000000, 0.4f));
      break;
    }
    case kBackdropWardrobe: {
      c.rectV(0, 0, W, H, hex(0x120a30), hex(0x2a1450));
      // a wall of hexagon panels
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 15; ++col) {
          // Odd rows move by 45, half the column step of 90, and rows are 78 apart, close to 90
          // times 0.866. Those two ratios make the honeycomb; changing one step alone breaks it.
          const float x = -630 + 90.0f * static_cast<float>(col) + (row % 2 ? 45.0f : 0.0f);
          const float y = 340 - 78.0f * static_cast<float>(row);
          c.outline(ngon(x, y, 48, 6, 30), 2, hex(0x8a6aff, 0.16f));
        }
      c.stars(60, hex(0xc8b0ff, 0.5f), 51);
      // spotlights onto the stage
      for (int i = -1; i <= 1; ++i) {
        // Each beam is 40 wide at the top and 340 at the bottom. Its foot is centred on half of x,
        // so the lamps at -380 and 380 light -190 and 190 and lean towards the middle.
        const float x = 380.0f * static_cast<float>(i);
        c.polyV({{x - 20, 360}, {x + 20, 360}, {x * 0.5f + 170, -200}, {x * 0.5f - 170, -200}}, hex(0xd8c8ff, 0.16f),
                hex(0xd8c8ff, 0.02f))
            .blend = eng::Blend::Add;
      }
      // floor with a perspective grid
      c.rectV(0, -280, W, 160, hex(0x1a0e3a), hex(0x06041a));
      // The lines fan out from 60 apart at the back to 200 apart at the front edge, which gives
      // the floor its depth. The outer ones leave the canvas on the way.
      for (int i = -8; i <= 8; ++i)
        c.line({{60.0f * static_cast<float>(i), -200}, {200.0f * static_cast<float>(i), -360}}, 2, hex(0x7a5aff, 0.3f));
      for (int i = 0; i < 4; ++i) {
        // The growing factor widens the gaps towards the viewer: the first rows lie at -210, -262
        // and -338, with gaps of 52 and 76.
        const float y = -210 - 40.0f * static_cast<float>(i) * (1 + 0.3f * static_cast<float>(i));
        c.line({{-640, y}, {640, y}}, 2, hex(0x7a5aff, 0.25f));
      }
      c.glow(0, -210, 300, hex(0x8a6aff, 0.35f));
      c.ellipseV(0, -215, 240, 40, hex(0x6a4ad0), hex(0x2a1a6a));
      // Traces the edge of the platform filled just before, so both calls need the same centre and
      // radii.
      c.line(closed(ellipsePath(0, -215, 240, 40, 60)), 4, hex(0xc8b8ff, 0.8f));
      vignette(c, hex(0x000000, 0.5f));
      break;
    }
    default: {  // splash and title
      c.rectV(0, 0, W, H, hex(0x050420), hex(0x3a1a6a));
      nebula(c, 0, 120, 420, hex(0xff5ad0, 0.14f), hex(0x5a6aff, 0.2f), 61);
      c.stars(420, hex(0xffffff, 0.95f), 62);
      c.stars(30, hex(0xfff0d8, 1.0f), 63);
      // light streaks of a passing volley
      Rng rng(64);
      for (int i = 0; i < 9; ++i) {
        const float x = rng.uniform(-600, 600), y = rng.uniform(-100, 340);
        c.line({{x, y}, {x + 120, y + 50}}, 3, hex(0x9ae8ff, 0.5f)).blend = eng::Blend::Add;
      }
      // a huge planet rising from below with a bright rim
      c.glow(0, -1060, 1150, hex(0x6ad8ff, 0.35f));
      // The centre lies far below the canvas. With radius 900 the top reaches y -180, so only a
      // cap 180 high shows, about 1080 wide at the lower edge. The bands, the crescent and the rim
      // use the same centre.
      c.circleV(0, -1080, 900, hex(0x3a7ae0), hex(0x0a1040));
      c.bands(0, -1080, 895, 12, hex(0x5aa0ff, 0.35f), hex(0x1a2a80, 0.35f), 65);
      c.poly(crescent(0, -1080, 900, 120, 60, 80), hex(0xbff4ff, 0.25f)).blend = eng::Blend::Add;
      c.ring(0, -1080, 898, 6, hex(0xbff4ff, 0.85f));
      c.glow(-360, -300, 180, hex(0xffffff, 0.25f));
      vignette(c, hex(0x000000, 0.45f));
      break;
    }
  }
  return c.finish();
}

// The emblem: the ringed planet crossed by a blazing shot, on the title and the icon.
void emblem(Canvas& c) {
  // Draws around the origin of whatever canvas it is given and sets no background, so the logo and
  // the icon can share it.
  c.glow(0, 20, 330, hex(0x8a5aff, 0.35f));
  // the planet with its ring, crossed by a blazing shot
  c.line(xform(arc(0, 0, 1, 0, 180, 40), 260, 60, -10, 0, 40), 22, hex(0x9a6ae0));
  // Drawn between the two halves of the ring: it covers the upper half, which then seems to pass
  // behind the planet.
  c.circleO(0, 40, 130, hex(0x7ae0ff), hex(0x2a3ab0), hex(0x0a0a30), 8);
  c.bands(0, 40, 128, 7, hex(0xb0f0ff, 0.35f), hex(0x3a4ad0, 0.4f), 71);
  c.sphereShade(0, 40, 130, 1.0f);
  // The lower half of the ring, in front of the planet. It needs the same scale, tilt and offset
  // as the upper half, or the ends would not meet.
  c.line(xform(arc(0, 0, 1, 180, 360, 40), 260, 60, -10, 0, 40), 22, hex(0xf0d0ff));
  c.line(xform(arc(0, 0, 1, 180, 360, 40), 260, 60, -10, 0, 40), 8, hex(0xffffff, 0.8f));
  c.line({{-330, -60}, {330, 150}}, 10, hex(0x6ad8ff, 0.4f)).blend = eng::Blend::Add;
  c.line({{-330, -60}, {330, 150}}, 4, hex(0xffffff, 0.9f));
  // The flash sits on the shot's path: at x 250 the line from (-330, -60) to (330, 150) is at
  // about 124.
  c.glow(250, 124, 60, hex(0xffffff, 0.8f));
  c.poly(star(250, 124, 34, 8, 4), hex(0xffffff));
}

eng::Sprite buildLogo() {
  Canvas c("ui/logo", 720, 360);
  emblem(c);
  // a banner across the bottom for the title text
  c.polyO({{-340, -70}, {340, -70}, {310, -110}, {340, -150}, {-340, -150}, {-310, -110}}, hex(0xffd860), hex(0xd08a18),
          hex(0x3a1a04), 5);
  c.rectV(0, -110, 600, 62, hex(0x3a1a80), hex(0x1a0a40), 12);
  c.rect(0, -90, 580, 8, hex(0xffffff, 0.15f), 4);
  // Five stars from x -200 to 200; those with odd i sit 20 higher, at 170.
  for (int i = 0; i < 5; ++i) c.poly(star(-200.0f + 100.0f * static_cast<float>(i), 150 + (i % 2) * 20.0f, 12, 4, 4), hex(0xfff6c0));
  return c.finish();
}

// A page: a backdrop scaled into a rounded card, then the scene laid over it.
Canvas pageBase(const std::string& key, int w, int h, int backdrop) {
  Canvas c(key, w, h);
  // The scale follows the width alone. A 960 by 540 page gets 0.75, and 720 times 0.75 is exactly
  // 540; a page that is not 16:9 would not be covered evenly.
  const float s = static_cast<float>(w) / static_cast<float>(kScreenW);
  c.embed(background(backdrop), 0, 0, s, true);
  return c;
}

// A frame with cut corners. The picture ends at the frame's outer edge: what lies
// beyond it (the square corners, the strip along the edges) is erased, so nothing
// of the scene pokes out past the frame wherever the page is shown.
void frame(Canvas& c, Color col) {
  constexpr float kInset = 6, kCut = 20, kStroke = 8;
  const float halfW = static_cast<float>(c.width()) * 0.5f, halfH = static_cast<float>(c.height()) * 0.5f;
  const float w = halfW - kInset, h = halfH - kInset;
  c.outline({{-w, -h + kCut}, {-w, h - kCut}, {-w + kCut, h}, {w - kCut, h}, {w, h - kCut}, {w, -h + kCut}, {w - kCut, -h}, {-w + kCut, -h}},
            kStroke, col);
  const Color gone = hex(0x000000);
  const float ow = w + kStroke * 0.5f, oh = h + kStroke * 0.5f;
  // the strips between the frame's outer edge and the picture's
  for (const float side : {-1.0f, 1.0f}) {
    c.rect(side * (halfW + ow) * 0.5f, 0, halfW - ow + 1, 2 * halfH + 2, gone).blend = eng::Blend::Erase;
    c.rect(0, side * (halfH + oh) * 0.5f, 2 * halfW + 2, halfH - oh + 1, gone).blend = eng::Blend::Erase;
  }
  // the corners beyond each cut: |x| + |y| past the cut's outer edge
  const float reach = w + h - kCut + kStroke * 0.5f * std::sqrt(2.0f);
  for (const float sx : {-1.0f, 1.0f})
    for (const float sy : {-1.0f, 1.0f})
      c.poly({{sx * (reach - halfH - 1), sy * (halfH + 1)}, {sx * (halfW + 1), sy * (halfH + 1)}, {sx * (halfW + 1), sy * (reach - halfW - 1)}},
             gone)
          .blend = eng::Blend::Erase;
}

// Draws a wide dark line under a narrow coloured one for an edge. The head begins at b and reaches
// 20 beyond it: from (200, -160) to (200, -110) the tip is at (200, -90). The points must differ,
// because the direction is divided by their distance.
void arrowTo(Canvas& c, Vec2 a, Vec2 b, Color col) {
  c.line({a, b}, 10, hex(0x0a0a20));
  c.line({a, b}, 5, col);
  const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / len, uy = dy / len;
  c.polyO({{b.x + ux * 20, b.y + uy * 20}, {b.x - uy * 14, b.y + ux * 14}, {b.x + uy * 14, b.y - ux * 14}}, col,
          shade(col, 0.7f), hex(0x0a0a20), 3);
}

void shots(Canvas& c, Vec2 from, Vec2 to, int n, int skin, float scale) {
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n + 1);
    c.embed(bullet(skin), from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, scale);
  }
}

// Intro pages have the full size of a backdrop, so it is embedded at scale 1, and they carry no
// frame. Any index other than 0 and 1 draws the last page.
eng::Sprite buildIntro(int i) {
  const std::string key = "page/intro/" + std::to_string(i);
  Canvas c = pageBase(key, kScreenW, kScreenH, i == 1 ? kBackdropBoss : kBackdropField);
  switch (i) {
    case 0:  // a quiet home world and its guardian
      c.embed(homePlanet(0), -40, -120, 1.2f);
      c.embed(avatar(0, 0), 60, 160, 1.6f);
      c.embed(planet(3, 3), 420, 200, 1.0f);
      c.embed(planet(1, 3), -420, 220, 1.0f);
      break;
    case 1:  // a swarm of planets bears down
      c.embed(homePlanet(1), -560, -360, 1.3f);
      for (int k = 0; k < 9; ++k) {
        // The kind and the height both follow k % 5, so each kind keeps its own row, from 260 for
        // kind 1 down to -20 for kind 5. The nine planets lie between x -80 and 380.
        const int kind = k % 5 + 1;
        c.embed(planet(kind, 3), 80.0f + 60.0f * static_cast<float>(k % 4) * 2.0f - static_cast<float>(k) * 20.0f,
                260.0f - 70.0f * static_cast<float>(k % 5), 0.9f);
      }
      c.embed(boss(0), 420, -80, 0.9f);
      arrowTo(c, {120, 40}, {-220, -120}, hex(0xff5a4a));
      break;
    default:  // the guardian fights back
      c.embed(homePlanet(0), -560, -360, 1.3f);
      c.embed(avatar(3, 1), -380, -90, 1.6f);
      shots(c, {-300, -80}, {360, 160}, 5, 1, 1.0f);
      // Takes the third frame without a check, so the explosion needs at least three. It stands
      // just past the end of the line of shots.
      c.embed(explosionFrames(4)[2], 380, 170, 1.0f);
      c.embed(planet(2, 0), 200, 250, 1.0f);
      c.embed(planet(5, 1), 440, -120, 0.9f);
      break;
  }
  return c.finish();
}

// Tutorial pages are 960 by 540, so positions reach ±480 and ±270, and the home planet sits near
// the lower left corner.
eng::Sprite buildTutorial(int i) {
  const std::string key = "page/tutorial/" + std::to_string(i);
  Canvas c = pageBase(key, 960, 540, kBackdropField);
  switch (i) {
    case 0:  // hold the fire button
      c.embed(homePlanet(0), -420, -270, 1.0f);
      c.embed(avatar(0, 1), -300, -60, 1.4f);
      shots(c, {-220, -50}, {260, 150}, 4, 6, 1.2f);
      c.embed(icon("fire"), 300, -140, 0.9f);
      c.circle(330, -190, 22, hex(0xffe0c0));
      c.ring(300, -140, 110, 6, hex(0xffffff, 0.7f));
      c.ring(300, -140, 130, 3, hex(0xffffff, 0.35f));
      break;
    case 1:  // planets pay gold
      c.embed(explosionFrames(2)[2], -180, 60, 1.2f);
      c.embed(planet(1, 2), -360, 130, 1.3f);
      arrowTo(c, {-60, 60}, {120, 60}, hex(0xffd84a));
      c.embed(icon("gold"), 240, 60, 1.6f);
      c.embed(icon("gold"), 320, 130, 1.0f);
      c.embed(icon("gold"), 330, -10, 0.9f);
      break;
    case 2:  // buy upgrades
      // The panel comes first because the icons and buttons lie on it.
      c.embed(panel(620, 300, kPanelDefault), 0, 0, 1.0f);
      c.embed(icon("attack"), -200, 40, 1.2f);
      c.embed(icon("crit"), 0, 40, 1.2f);
      c.embed(icon("critchance"), 200, 40, 1.2f);
      // The buttons use the same x positions as the three icons, -200, 0 and 200, so each stands
      // under its own.
      for (int k = -1; k <= 1; ++k) c.embed(button(150, 56, kButtonGreen), 200.0f * static_cast<float>(k), -80, 1.0f);
      arrowTo(c, {200, -160}, {200, -110}, hex(0x9aff6a));
      break;
    default:  // bosses and the dungeon
      c.embed(boss(1), 220, 30, 0.9f);
      c.embed(homePlanet(0), -420, -270, 1.0f);
      c.embed(avatar(9, 1), -300, -60, 1.4f);
      shots(c, {-220, -50}, {120, 30}, 3, 13, 1.2f);
      c.embed(icon("boss"), -300, 180, 1.3f);
      c.embed(icon("dungeon"), -160, 180, 1.3f);
      break;
  }
  frame(c, hex(0xbfe8ff));
  return c.finish();
}

eng::Sprite buildStory(int i) {
  const std::string key = "page/story/" + std::to_string(i);
  // The second page uses the boss backdrop, the third the splash, the others the field.
  Canvas c = pageBase(key, 960, 540, i == 1 ? kBackdropBoss : i == 2 ? kBackdropSplash : kBackdropField);
  switch (i) {
    case 0:  // a rift opens and wild planets pour out
      // The rings have radii 60, 100 and 140 and fade outwards, with opacities 0.5, 0.38 and 0.26.
      for (int k = 0; k < 3; ++k) c.ring(160, 60, 60.0f + 40.0f * k, 10, hex(0xc070ff, 0.5f - 0.12f * k)).blend = eng::Blend::Add;
      c.circle(160, 60, 56, hex(0x0a0410));
      c.embed(icon("dimension"), 160, 60, 1.1f);
      // Kinds 1 to 5 trail away from the rift to the left, from x -40 to -360, at three repeating
      // heights.
      for (int k = 0; k < 5; ++k) c.embed(planet(k + 1, 3), -40.0f - 80.0f * k, 40.0f - 40.0f * (k % 3), 0.9f);
      break;
    case 1:  // the bosses' armada
      c.embed(boss(15), -220, 40, 0.8f);
      c.embed(boss(7), 60, 80, 0.7f);
      c.embed(boss(21), 300, 20, 0.75f);
      break;
    default:  // the guardians stand together
      // Steps of six take avatars 0, 6, 12, 18 and 24, which spreads the choice over the list.
      for (int k = 0; k < 5; ++k) c.embed(avatar(k * 6, 0), -320.0f + 160.0f * k, -80, 1.7f);
      c.glow(0, 120, 300, hex(0xffe0a0, 0.3f));
      break;
  }
  frame(c, hex(0xffd860));
  return c.finish();
}

eng::Sprite buildEnding(int i) {
  const std::string key = "page/ending/" + std::to_string(i);
  Canvas c = pageBase(key, kScreenW, kScreenH, i == 0 ? kBackdropStage : kBackdropStageCleared);
  switch (i) {
    case 0:  // the last monster falls
      c.embed(monster(10), 200, 20, 1.3f);
      for (int k = 0; k < 4; ++k) c.embed(bossBurstFrames()[static_cast<size_t>(k + 1)], 80.0f + 90.0f * k, 120.0f - 60.0f * (k % 2), 1.0f);
      c.embed(avatar(30, 1), -420, -180, 1.8f);
      break;
    case 1:  // peace returns: the home planet and its pets, whole above the credits' band
      c.embed(homePlanet(0), 0, 50, 1.0f);
      c.embed(aura(4), 0, 50, 1.0f);
      c.embed(pet(0, 5), -380, 80, 1.15f);
      c.embed(pet(1, 5), 380, 100, 1.15f);
      c.embed(pet(2, 5), 0, 262, 0.95f);
      break;
    default:  // the trophies of a long journey, above the credits' band: the medals
      // in a row over the last avatar, the relics on both sides of it
      for (int k = 0; k < 5; ++k) c.embed(bossClearPicture(k * 6 + 5, 1), -420.0f + 210.0f * k, 200, 0.9f);
      for (int k = 0; k < 10; ++k) {
        const float side = k < 5 ? -1.0f : 1.0f;
        c.embed(relic(k), side * (205.0f + 86.0f * static_cast<float>(k % 5)), -40, 0.9f);
      }
      c.embed(avatar(30, 0), 0, -10, 1.5f);
      break;
  }
  return c.finish();
}

}  // namespace

eng::Sprite background(int scene) {
  // Clamped before the key is made, so an index out of range shares the key of the nearest picture
  // and adds no new one.
  scene = clampIndex(scene, kBackdrops);
  return cached("background/" + std::to_string(scene), [&] { return buildBackground(scene); });
}

eng::Sprite splashLogo() { return cached("ui/logo", [] { return buildLogo(); }); }

eng::Sprite appIcon() {
  return cached("ui/icon", [] {
    Canvas c("ui/icon", 256, 256);
    // a rounded tile of the field's night sky with the emblem on it
    c.rect(0, 0, 250, 250, hex(0xffd860), 46);
    // The 240 square on the 250 one leaves a gold border 5 wide.
    c.rectV(0, 0, 240, 240, hex(0x2a1a6a), hex(0x0a0826), 41);
    c.stars(28, hex(0xffffff, 0.8f), 907);
    // The emblem is drawn at the logo's size on a canvas of its own, then shrunk whole to 0.36, so
    // line widths shrink too. Its shot, ±330 wide, then runs from about -111 to 127 within the
    // icon's ±128.
    Canvas e("ui/icon/emblem", 720, 360);
    emblem(e);
    c.embed(e.desc(), 8, -6, 0.36f);
    return c.finish();
  });
}

eng::Sprite introPage(int i) {
  i = clampIndex(i, kIntroPages);
  return cached("page/intro/" + std::to_string(i), [&] { return buildIntro(i); });
}

eng::Sprite tutorialPage(int i) {
  i = clampIndex(i, kTutorialPages);
  return cached("page/tutorial/" + std::to_string(i), [&] { return buildTutorial(i); });
}

eng::Sprite storyPage(int i) {
  i = clampIndex(i, kStoryPages);
  return cached("page/story/" + std::to_string(i), [&] { return buildStory(i); });
}

eng::Sprite endingPicture(int i) {
  i = clampIndex(i, kEndingPictures);
  return cached("page/ending/" + std::to_string(i), [&] { return buildEnding(i); });
}

// Collects sprites by calling the same functions the game uses, so they come under the same keys.
// The k constants follow the catalogue by themselves, but a new family of pictures needs its own
// line here. Planet kinds count from 1, the other indices from 0.
std::vector<eng::Sprite> everySprite() {
  std::vector<eng::Sprite> all;
  for (int i = 0; i < kBackdrops; ++i) all.push_back(background(i));
  for (int k = 1; k <= kPlanetKinds; ++k) {
    for (int l = 0; l < kPlanetLooks; ++l) all.push_back(planet(k, l));
    for (const eng::Sprite& s : explosionFrames(k)) all.push_back(s);
  }
  for (const eng::Sprite& s : hitSparkFrames()) all.push_back(s);
  for (int i = 0; i < kHomePictures; ++i) all.push_back(homePlanet(i));
  for (int i = 0; i < kBurns; ++i) all.push_back(burn(i));
  for (int i = 0; i < kAuras; ++i) all.push_back(aura(i));
  for (int i = 0; i < kBulletSkins; ++i) {
    all.push_back(bullet(i));
    all.push_back(bulletGlow(i));
    all.push_back(bulletCore(i));
  }
  for (int i = 0; i < kAvatars; ++i) {
    for (int f = 0; f < kAvatarFrames; ++f) all.push_back(avatar(i, f));
    all.push_back(avatarPortrait(i));
  }
  for (int i = 0; i < kBosses; ++i) {
    all.push_back(boss(i));
    all.push_back(bossClearPicture(i, 0));
    all.push_back(bossClearPicture(i, 1));
    all.push_back(bossMarker(i, false));
    all.push_back(bossMarker(i, true));
  }
  for (const eng::Sprite& s : bossBurstFrames()) all.push_back(s);
  for (int i = 0; i < kMonsters; ++i) all.push_back(monster(i));
  for (int p = 0; p < kPets; ++p)
    for (int b = 0; b < kPetBands; ++b) all.push_back(pet(p, b));
  for (int i = 0; i < kRelics; ++i) all.push_back(relic(i));
  // Panels, buttons and bars take a size from the caller; the list holds one size of each. The
  // style counts here are plain numbers, so a new style has to be counted in by hand.
  for (int s = 0; s < 3; ++s) all.push_back(panel(480, 320, s));
  for (int s = 0; s < 5; ++s) all.push_back(button(220, 72, s));
  all.push_back(tab(true));
  all.push_back(tab(false));
  all.push_back(barBack(300, 28));
  for (int s = 0; s < 5; ++s) all.push_back(barFill(300, 28, s));
  for (const std::string& n : iconNames()) all.push_back(icon(n));
  all.push_back(loadingSpinner());
  all.push_back(splashLogo());
  // The pages come after the pictures they are assembled from.
  for (int i = 0; i < kIntroPages; ++i) all.push_back(introPage(i));
  for (int i = 0; i < kTutorialPages; ++i) all.push_back(tutorialPage(i));
  for (int i = 0; i < kStoryPages; ++i) all.push_back(storyPage(i));
  for (int i = 0; i < kEndingPictures; ++i) all.push_back(endingPicture(i));
  return all;
}

// Gives every frame the same duration and changes the scale by `grow` per frame: scale 1 and grow
// 0.1 show the third frame at 1.2. A negative grow shrinks the clip.
eng::AnimClip frameClip(std::string name, const std::vector<eng::Sprite>& frames, float seconds,
                        std::string endEvent, float scale, float grow) {
  eng::AnimClip c;
  c.name = std::move(name);
  float end = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    eng::AnimFrame f;
    f.sprite = frames[i];
    f.duration = seconds;
    f.scale = scale + grow * static_cast<float>(i);
    c.frames.push_back(f);
    end += seconds;
  }
  // The event falls at the summed length, when the last frame has had its time: four frames of
  // 0.05 s put it at 0.2. With no frames it falls at 0.
  c.events.push_back({end, std::move(endEvent)});
  return c;
}

}  // namespace art
