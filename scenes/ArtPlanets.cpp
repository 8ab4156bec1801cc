// Planets of the five kinds and their damage looks, the home planet with its burn
// overlays and auras, and the explosion and hit-spark frames.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// Draws planets, the home planet, its overlays and the effect frames as layered shapes, once per
// picture. The public functions at the end clamp their index, form a key and ask cached() for the
// sprite; on a miss a build function fills a Canvas from back to front and finishes it. Planets
// and explosions take sizes and colours from one style table, so a blast matches its planet.
// Random streams have fixed seeds: a seed that leaves out the look or frame keeps details in place
// across pictures, and a seed that includes the picture changes them.
struct PlanetStyle {
  float radius;      // body radius in pixels (100 px = 1 world unit)
  int size;          // sprite edge in pixels
  Color top, bottom; // body gradient
  Color line;        // outline
  Color atmosphere;  // soft halo
  Color debris;      // explosion chunks
  Color fire;        // explosion fireball
};

// Kinds count from 1 and are clamped, so 0 gives the first row and 9 the last. The table is built
// on first use and lives until exit, so the reference stays valid.
const PlanetStyle& style(int kind) {
  static const PlanetStyle styles[kPlanetKinds] = {
      {36, 132, hex(0xd8c2a6), hex(0x6e5440), hex(0x2a1f1a), hex(0xffe2b8, 0.22f), hex(0x8a7766), hex(0xffb347)},
      {46, 164, hex(0xc8f0ff), hex(0x2a64c8), hex(0x13306b), hex(0x9fe4ff, 0.35f), hex(0xbfeaff), hex(0x7fe6ff)},
      {56, 196, hex(0x5ff0d8), hex(0x0f5f96), hex(0x06294a), hex(0x6fffe6, 0.32f), hex(0x48c98a), hex(0x5dffc8)},
      {68, 232, hex(0xffd38a), hex(0xb84a1c), hex(0x4a1606), hex(0xffb060, 0.3f), hex(0xe88a3c), hex(0xffa030)},
      {80, 312, hex(0xd8a8ff), hex(0x4a1c96), hex(0x1e0842), hex(0xd08cff, 0.38f), hex(0xb77cff), hex(0xe07cff)},
  };
  return styles[clampIndex(kind - 1, kPlanetKinds)];
}

// A point well inside a ball of radius r.
Vec2 inside(Rng& rng, float r, float margin) {
  const float a = rng.uniform(0, 2 * kPi);
  // The square root spreads the points evenly over the area; without it they would crowd at the
  // centre. A margin above r leaves just the centre. The call takes two draws.
  const float d = std::sqrt(rng.uniform(0, 1)) * std::max(0.0f, r - margin);
  return {d * std::cos(a), d * std::sin(a)};
}

// The cap of a ball above height y0 (or below -y0 when south), with a wavy edge.
Points polarCap(float r, float y0, bool south, Rng& rng) {
  // The angle where the height y0 meets the ball: y0 = 0.55 r gives about 33 degrees, so the arc
  // runs over the top from 33 to 147. The slightly smaller arc radius keeps the cap inside the
  // outline.
  const float a = std::asin(std::clamp(y0 / r, -1.0f, 1.0f)) * 180.0f / kPi;
  Points p = arc(0, 0, r * 0.985f, a, 180.0f - a, 24);
  // Half the length of the cut at y0. The arc ends on the left, so the wavy edge runs from left to
  // right and leads back to its start.
  const float x0 = std::sqrt(std::max(0.0f, r * r - y0 * y0));
  for (int i = 1; i < 8; ++i) {
    const float t = static_cast<float>(i) / 8.0f;
    p.push_back({-x0 + 2 * x0 * t, y0 + rng.uniform(-0.06f, 0.06f) * r});
  }
  // The southern cap is built as a northern one and flipped, so y0 is positive for both.
  if (south)
    for (Vec2& v : p) v.y = -v.y;
  return p;
}

void ringArc(Canvas& c, float r, bool front, Color a, Color b) {
  // the ring of kind 5: an ellipse tilted by 18 degrees; its far half passes behind
  const float rx = r * 1.75f, ry = r * 0.42f, tilt = 18.0f;
  // With y up, 0 to 180 degrees is the upper, far half and 180 to 360 the lower, near one.
  // buildPlanet draws the far half before the body and the near half near the end.
  const float a0 = front ? 180.0f : 0.0f, a1 = front ? 360.0f : 180.0f;
  for (int layer = 0; layer < 3; ++layer) {
    // Three nested strands at 1, 0.91 and 0.82 of the size; the middle one is thinner and takes
    // the second colour.
    const float k = 1.0f - 0.09f * static_cast<float>(layer);
    Points p;
    for (int i = 0; i <= 40; ++i) {
      const float ang = (a0 + (a1 - a0) * static_cast<float>(i) / 40.0f) * kPi / 180.0f;
      p.push_back({rx * k * std::cos(ang), ry * k * std::sin(ang)});
    }
    p = xform(p, 1, 1, tilt, 0, 0);
    const Color col = layer == 1 ? b : a;
    // The far half is darkened to 0.6 to look further away.
    c.line(p, r * (layer == 1 ? 0.07f : 0.1f), front ? col : shade(col, 0.6f));
  }
}

// Draws the markings between the plain body and the shading, so sphereShade also darkens them. The
// order of the rng draws is part of the picture: a new draw in a case changes what comes after it
// there.
void planetSurface(Canvas& c, int kind, const PlanetStyle& s, Rng& rng) {
  const float r = s.radius;
  const uint32_t seed = 100u + static_cast<uint32_t>(kind);
  switch (kind) {
    case 1: {
      // dark maria, speckles, craters
      for (int i = 0; i < 3; ++i) {
        // The margin holds the patch centres within 0.45 r. A blob reaches at most 0.35 r * 1.51,
        // about 0.53 r, so a patch ends inside the ball.
        const Vec2 p = inside(rng, r, r * 0.55f);
        c.poly(blob(p.x, p.y, r * rng.uniform(0.22f, 0.35f), 0.25f, 18, rng), hex(0x6e5e52, 0.55f));
      }
      c.noise(0, 0, r * 0.97f, 0.35f, hex(0x54463c, 0.55f), hex(0xf0e0c8, 0.45f), seed);
      c.craters(0, 0, r * 0.92f, 11, hex(0x4a3a2e), hex(0xfff0dc), seed + 7);
      break;
    }
    case 2: {
      const Points north = polarCap(r, r * 0.55f, false, rng), south = polarCap(r, r * 0.62f, true, rng);
      // The stroke goes under the fill, so just its outer half shows as a blue edge; the southern
      // cap and the islands below do the same.
      c.outline(north, 2.5f, hex(0x5aa0e8, 0.6f));
      c.poly(north, hex(0xffffff, 0.95f));
      c.outline(south, 2.5f, hex(0x5aa0e8, 0.6f));
      c.poly(south, hex(0xf4fbff, 0.9f));
      for (int i = 0; i < 4; ++i) {
        const Vec2 p = inside(rng, r, r * 0.5f);
        c.poly(blob(p.x, p.y, r * rng.uniform(0.16f, 0.3f), 0.3f, 16, rng), hex(0x8fd0ff, 0.45f));
      }
      // pale fissures in the ice
      for (int i = 0; i < 5; ++i) {
        const Vec2 a = inside(rng, r, r * 0.35f), b = inside(rng, r, r * 0.35f);
        c.line(jagged(a, b, 5, r * 0.08f, rng), r * 0.035f, hex(0xe9fbff, 0.75f));
      }
      c.noise(0, 0, r * 0.96f, 0.2f, hex(0xffffff, 0.5f), hex(0x6ab4f0, 0.4f), seed);
      break;
    }
    case 3: {
      c.circleR(-r * 0.2f, r * 0.2f, r * 0.8f, hex(0x8ffff0, 0.35f), hex(0x0f5f96, 0.0f));
      // Island centres and sizes are fractions of r, paired by index; blob varies the coast.
      const Vec2 isles[] = {{-0.35f, 0.3f}, {0.3f, 0.05f}, {-0.15f, -0.45f}, {0.45f, -0.5f}};
      const float isleR[] = {0.36f, 0.3f, 0.26f, 0.16f};
      for (int i = 0; i < 4; ++i) {
        const float br = r * isleR[i];
        const Points land = blob(isles[i].x * r, isles[i].y * r, br, 0.35f, 22, rng);
        c.outline(land, r * 0.05f, hex(0xc8fff0, 0.55f));
        c.polyV(land, hex(0x9cf27a), hex(0x2b9a52));
        c.poly(blob(isles[i].x * r + br * 0.1f, isles[i].y * r + br * 0.1f, br * 0.45f, 0.3f, 14, rng),
               hex(0xe8e09a, 0.7f));
      }
      for (int i = 0; i < 5; ++i) {
        const Vec2 p = inside(rng, r, r * 0.4f);
        const float w = r * rng.uniform(0.2f, 0.32f);
        const float rot = rng.uniform(-20, 20);
        c.ellipse(p.x, p.y, w, w * 0.26f, hex(0xffffff, 0.85f), rot);
        // A smaller puff, up and to the right with the same tilt, makes two ellipses read as one
        // cloud.
        c.ellipse(p.x + w * 0.35f, p.y + w * 0.12f, w * 0.5f, w * 0.2f, hex(0xffffff, 0.8f), rot);
      }
      break;
    }
    case 4: {
      c.bands(0, 0, r * 0.985f, 9, hex(0xfff0c8, 0.75f), hex(0xc8561e, 0.6f), seed);
      // The storm is a stack of ellipses from large and dark to small and bright, so each smaller
      // one has to come later.
      c.ellipse(r * 0.3f, -r * 0.3f, r * 0.3f, r * 0.16f, hex(0x7a1e10), -8);
      c.ellipse(r * 0.3f, -r * 0.3f, r * 0.24f, r * 0.11f, hex(0xe0502a), -8);
      c.ellipse(r * 0.27f, -r * 0.27f, r * 0.12f, r * 0.05f, hex(0xffb08a, 0.8f), -8);
      c.ellipse(-r * 0.35f, r * 0.45f, r * 0.12f, r * 0.05f, hex(0xfff4d8, 0.7f), 4);
      break;
    }
    // Takes kind 5, the last row of the style table.
    default: {
      // faceted crystals growing out of a violet world, glowing veins between them
      for (int i = 0; i < 6; ++i) {
        const Vec2 a = inside(rng, r, r * 0.35f), b = inside(rng, r, r * 0.35f);
        Shape& v = c.line(jagged(a, b, 4, r * 0.1f, rng), r * 0.035f, hex(0xff8cf0, 0.7f));
        v.blend = eng::Blend::Add;
      }
      for (int i = 0; i < 6; ++i) {
        const Vec2 p = inside(rng, r, r * 0.35f);
        const float h = r * rng.uniform(0.2f, 0.32f), w = h * rng.uniform(0.45f, 0.65f);
        const float rot = rng.uniform(-40, 40);
        // A crystal standing upright round its own origin, tip at h and a narrower foot at -0.6 h.
        // xform then tilts it and sets it on p.
        const Points body{{0, h}, {w * 0.5f, h * 0.25f}, {w * 0.35f, -h * 0.6f}, {-w * 0.35f, -h * 0.6f},
                          {-w * 0.5f, h * 0.25f}};
        c.outline(xform(body, 1, 1, rot, p.x, p.y), 2.5f, hex(0x2a0a5a, 0.9f));
        c.polyV(xform(body, 1, 1, rot, p.x, p.y), hex(0xffe8ff), hex(0xb070ff));
        // The facet shares the tip and the right shoulder with the body and gets the same
        // transform, so it stays on the lit side of the crystal at any tilt.
        const Points facet{{0, h}, {w * 0.5f, h * 0.25f}, {w * 0.08f, h * 0.1f}, {0, -h * 0.6f}};
        c.poly(xform(facet, 1, 1, rot, p.x, p.y), hex(0xffffff, 0.55f));
        c.glow(p.x, p.y, h * 0.9f, hex(0xe08aff, 0.35f));
      }
      break;
    }
  }
}

// Cracks spreading from an impact point; glowing ones carry fire inside.
void cracks(Canvas& c, float r, int count, bool glowing, Rng& rng) {
  // The impact point lies at 0.45 r in a random direction, and all the cracks start there.
  const float a = rng.uniform(0, 360) * kPi / 180.0f;
  const Vec2 hit{r * 0.45f * std::cos(a), r * 0.45f * std::sin(a)};
  for (int i = 0; i < count; ++i) {
    const float d = rng.uniform(0, 2 * kPi);
    const float len = r * rng.uniform(0.45f, 0.85f);
    Vec2 end{hit.x + len * std::cos(d), hit.y + len * std::sin(d)};
    const float e = std::sqrt(end.x * end.x + end.y * end.y);
    // A crack can reach 1.3 r, past the edge. Such an end is pulled back along its own ray to 0.9
    // r: with r = 36, an end at 40 moves to 32.4.
    if (e > r * 0.9f) end = {end.x * r * 0.9f / e, end.y * r * 0.9f / e};
    // The path is made once and stroked twice, so the fire follows the same kinks as the dark
    // crack. A second call to jagged would draw a different line.
    const Points path = jagged(hit, end, 5, r * 0.09f, rng);
    // The lower limit keeps cracks visible on small planets: r = 36 would give 1.44 and gets 1.5.
    c.line(path, std::max(1.5f, r * (glowing ? 0.07f : 0.04f)), hex(0x1a0c08, 0.8f));
    if (glowing) {
      Shape& l = c.line(path, std::max(1.0f, r * 0.03f), hex(0xffb04a));
      l.blend = eng::Blend::Add;
    }
  }
  // Drawn last to cover the point where the strokes meet.
  c.circle(hit.x, hit.y, r * 0.08f, hex(0x1a0c08, 0.75f));
  if (glowing) c.glow(hit.x, hit.y, r * 0.3f, hex(0xff7a1a, 0.8f));
}

// A gouged-out chunk near the edge, molten inside.
void chunk(Canvas& c, float r, float angDeg, float size, Rng& rng) {
  const float a = angDeg * kPi / 180.0f;
  // The centre sits 0.9 size inside the edge, so the hole breaks through the rim by about a tenth
  // of its size before the wobble.
  const float d = r - size * 0.9f;
  const float x = d * std::cos(a), y = d * std::sin(a);
  c.poly(blob(x, y, size * 1.08f, 0.2f, 18, rng), hex(0x2a0c06, 0.9f));
  c.poly(blob(x, y, size, 0.2f, 18, rng), hex(0x120404));
  c.circleR(x, y, size * 0.7f, hex(0xff6a10, 0.9f), hex(0x7a1404, 0.0f));
  c.glow(x, y, size * 1.6f, hex(0xff5a10, 0.55f));
}

void burningRim(Canvas& c, float r, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) {
    // Seven flames start at 30 degrees and stand about 43 apart, ending near 287, each shifted by
    // up to 12. The gap at the lower right is where buildPlanet puts the chunk at -35 degrees.
    const float ang = 30.0f + 300.0f * static_cast<float>(i) / static_cast<float>(count) + rng.uniform(-12, 12);
    const float a = ang * kPi / 180.0f;
    const float x = r * 0.88f * std::cos(a), y = r * 0.88f * std::sin(a);
    const float len = r * rng.uniform(0.35f, 0.6f);
    c.polyV(flame(x, y, r * 0.32f, len, ang, rng.uniform(-4, 4)), hex(0xffd04a), hex(0xe0300c));
    // A core of half the width and 0.6 of the length stands on the same foot, without the bend.
    c.polyV(flame(x, y, r * 0.16f, len * 0.6f, ang), hex(0xfffbe0), hex(0xffb020));
  }
}

// Builds from back to front: halo, far ring, outline, body, surface, shading, damage, near ring.
// kind and look must already be in range, as planet() makes them, because they go into the name as
// they are.
eng::Sprite buildPlanet(int kind, int look) {
  const PlanetStyle& s = style(kind);
  const float r = s.radius;
  Canvas c("planet/" + std::to_string(kind) + "/" + std::to_string(look), s.size, s.size);
  // The seed leaves out the look, so the surface stays the same while a planet takes damage.
  Rng rng(static_cast<uint64_t>(kind) * 7919u);
  c.glow(0, 0, r * 1.38f, s.atmosphere);
  if (kind == 5) ringArc(c, r, false, hex(0xf0c8ff), hex(0x9a62e8));
  c.ballOutline(0, 0, r, std::max(2.0f, r * 0.06f), s.line);
  c.circleV(0, 0, r, s.top, s.bottom);
  planetSurface(c, kind, s, rng);
  // The reddish multiply comes before the shading and the damage, so it colours the ground but not
  // the cracks and fire.
  if (look == 2) {
    Shape& t = c.circle(0, 0, r, hex(0xffb898, 1));
    t.blend = eng::Blend::Multiply;
  }
  c.sphereShade(0, 0, r, 1.0f);
  // damage: the picture array holds 0 (<75 %), 1 (<50 %), 2 (<25 %), 3 intact
  Rng dmg(static_cast<uint64_t>(kind) * 131u + 17u);
  // Look 3 matches no branch here and stays intact.
  if (look == 0) {
    cracks(c, r, 3, false, dmg);
  } else if (look == 1) {
    chunk(c, r, -35, r * 0.32f, dmg);
    cracks(c, r, 5, true, dmg);
  } else if (look == 2) {
    chunk(c, r, -35, r * 0.36f, dmg);
    chunk(c, r, 150, r * 0.26f, dmg);
    cracks(c, r, 7, true, dmg);
    burningRim(c, r, dmg, 7);
    c.glow(0, 0, r * 1.2f, hex(0xff4a10, 0.35f));
    for (int i = 0; i < 6; ++i) {
      // Sparks may lie up to 1.3 r out, so some float beyond the rim.
      const Vec2 p = inside(dmg, r * 1.3f, 0);
      c.circle(p.x, p.y, r * 0.035f, hex(0xffd080));
    }
  }
  if (kind == 5) ringArc(c, r, true, hex(0xf6dcff), hex(0xa06cf0));
  return c.finish();
}

eng::Sprite buildExplosion(int kind, int frame, int frames) {
  const PlanetStyle& s = style(kind);
  const float r = s.radius;
  const int size = static_cast<int>(r * 5.2f);
  Canvas c("explosion/" + std::to_string(kind) + "/" + std::to_string(frame), size, size);
  // time runs to 0.92 so the last frame still shows the thinning smoke
  const float t = 0.92f * static_cast<float>(frame) / static_cast<float>(frames - 1);
  const float fade = 1.0f - t;
  const Color hot = hex(0xfff6d0), fire = s.fire, ember = mix(s.fire, hex(0xa0200a), 0.6f);
  // smoke rises and spreads after the flash
  Rng smoke(static_cast<uint64_t>(kind) * 313u);
  // Smoke rises and falls along half a sine that starts at t = 0.15. Frame 1 gets about 0.007 and
  // is skipped below; the last frame still has about 0.16.
  const float smokeA = 0.55f * std::sin(kPi * std::clamp((t - 0.15f) / 0.85f, 0.0f, 1.0f));
  for (int i = 0; i < 8; ++i) {
    const float a = smoke.uniform(0, 2 * kPi);
    const float d = r * (0.3f + 1.3f * t) * smoke.uniform(0.4f, 1.0f);
    const float pr = r * (0.45f + 0.7f * t) * smoke.uniform(0.7f, 1.1f);
    if (smokeA > 0.01f) c.haze(d * std::cos(a), d * std::sin(a) + r * 0.35f * t, pr, hex(0x3a3442, smokeA));
  }
  // the light of the blast
  c.glow(0, 0, r * (1.6f + 1.2f * t), alpha(fire, 0.85f * fade * fade));
  // the shock wave: a thin bright ring racing out
  if (t < 0.7f) {
    // Runs from 1 down to 0 at t = 0.7, thinning and fading the ring together, so it does not
    // vanish with a jump.
    const float k = 1.0f - t / 0.7f;
    c.ring(0, 0, r * (0.8f + 2.2f * t), r * 0.12f * k + 1.0f, alpha(tint(fire, 0.6f), 0.9f * k));
  }
  // the fireball: irregular puffs, hot inside, embers at the edge, shrinking late
  Rng puffs(static_cast<uint64_t>(kind) * 7717u);
  // The square root makes growth fast at first and slow later, up to 1.6 r.
  const float grow = r * (0.5f + 1.1f * std::sqrt(t / 0.92f));
  // Starts at exactly 1 when t passes 0.55, so the size does not jump. At t = 0.92 it is about
  // 0.41, which leaves a ball of about 0.65 r.
  const float shrink = t > 0.55f ? 1.0f - (t - 0.55f) * 1.6f : 1.0f;
  const float ball = grow * shrink;
  // The outer puffs go first, so the hotter inner ones cover them.
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < 9; ++i) {
      const float a = puffs.uniform(0, 2 * kPi);
      const float d = ball * (ring == 0 ? puffs.uniform(0.45f, 0.75f) : puffs.uniform(0.1f, 0.4f));
      const float pr = ball * (ring == 0 ? puffs.uniform(0.3f, 0.5f) : puffs.uniform(0.35f, 0.55f));
      const Color col = ring == 0 ? mix(fire, ember, t) : mix(hot, fire, std::min(1.0f, t * 1.4f));
      // Opacity stays full until t = 1/3 and falls after that; the outer puffs remain a little
      // thinner.
      c.circle(d * std::cos(a), d * std::sin(a), pr, alpha(col, std::min(1.0f, 1.5f * fade) * (ring == 0 ? 0.9f : 1.0f)));
    }
  if (t < 0.5f) {
    c.circleR(0, 0, ball * 0.55f, alpha(hex(0xffffff), 1 - 2 * t), alpha(hot, 0));
    c.glow(0, 0, ball * 1.2f, hex(0xffffff, 0.8f * (1 - 2 * t)));
  }
  // chunks of the planet flying off, tumbling
  Rng deb(static_cast<uint64_t>(kind) * 977u);
  for (int i = 0; i < 12; ++i) {
    const float a = deb.uniform(0, 2 * kPi);
    // Chunks start 0.3 r out and fly at their own speeds: a factor of 1 gives about 2.2 r in the
    // last frame.
    const float d = r * (0.3f + 2.1f * t * deb.uniform(0.7f, 1.1f));
    const float sz = r * deb.uniform(0.09f, 0.18f) * (1.0f - 0.35f * t);
    const Points rock = xform(ngon(0, 0, sz, deb.range(3, 6), deb.uniform(0, 360)), 1, 1,
                              t * 260.0f * (i % 2 ? 1.0f : -1.0f), d * std::cos(a), d * std::sin(a));
    // Solid until t is about 0.44, then fading with the blast.
    const float al = std::min(1.0f, 1.8f * fade);
    c.outline(rock, 2, alpha(hex(0x1a0e0a), al));
    c.poly(rock, alpha(mix(s.debris, hex(0x3a2418), 0.25f + 0.3f * t), al));
    if (t < 0.5f) c.glow(d * std::cos(a), d * std::sin(a), sz * 2.2f, alpha(fire, 0.6f * (1 - 2 * t)));
  }
  // streaking sparks
  for (int i = 0; i < 12; ++i) {
    const float a = deb.uniform(0, 2 * kPi);
    const float d0 = r * (0.4f + 2.0f * t), d1 = d0 + r * 0.5f * fade;
    // fade does not change inside the loop, so this drops all the sparks at once: frame 4 has 0.39
    // and keeps them, frames 5 and 6 have none.
    if (fade < 0.35f) break;
    Shape& l = c.line({{d0 * std::cos(a), d0 * std::sin(a)}, {d1 * std::cos(a), d1 * std::sin(a)}}, 2.5f,
                      alpha(hex(0xfff2b0), fade));
    l.blend = eng::Blend::Add;
  }
  return c.finish();
}

eng::Sprite buildSpark(int frame) {
  Canvas c("effect/spark/" + std::to_string(frame), 112, 112);
  // Dividing by 5 lets frames 0 to 4 run from 0 to 0.8, so the last one is faint but not empty.
  const float t = static_cast<float>(frame) / 5.0f;
  const float fade = 1.0f - t;
  c.glow(0, 0, 26 + 20 * t, hex(0x9fe8ff, 0.9f * fade));
  c.ring(0, 0, 10 + 34 * t, 4 * fade + 0.5f, hex(0xe0faff, 0.8f * fade));
  for (int i = 0; i < 8; ++i) {
    // The half step of 22.5 degrees places the rays between the four tips of the central star. Odd
    // rays are shorter.
    const float a = (22.5f + 45.0f * static_cast<float>(i)) * kPi / 180.0f;
    const float len = (i % 2 ? 18.0f : 30.0f) * (1.0f - 0.5f * t);
    const float d0 = 6 + 26 * t;
    const Points ray = lens({d0 * std::cos(a), d0 * std::sin(a)},
                            {(d0 + len) * std::cos(a), (d0 + len) * std::sin(a)}, 6 * fade + 1, 6);
    Shape& s = c.poly(ray, alpha(hex(0xffffff), fade));
    s.blend = eng::Blend::Add;
  }
  // The white flash belongs to the first three frames; after that the ring and rays carry on
  // alone.
  if (frame < 3) {
    c.poly(star(0, 0, 22 * (1 - t), 6 * (1 - t) + 1, 4, 90), hex(0xffffff, 1 - t));
    c.circle(0, 0, 8 * (1 - t) + 1, hex(0xfffbd0));
  }
  return c.finish();
}

// In pixels, and shared by the home pictures, burns and auras, so overlays fit when centred on the
// planet.
constexpr float kHomeRadius = 175;

void homeBase(Canvas& c, int picture) {
  const float r = kHomeRadius;
  // One fixed seed for both pictures keeps the continents still while they alternate.
  Rng rng(4242u);
  c.glow(0, 0, r * 1.22f, hex(0x7fd4ff, 0.55f));
  c.ballOutline(0, 0, r, 5, hex(0x06204a));
  c.circleV(0, 0, r, hex(0x4fd2ff), hex(0x0d3a9a));
  c.circleR(-r * 0.25f, r * 0.25f, r * 0.7f, hex(0x9ff4ff, 0.35f), hex(0x2a8ae0, 0));
  // continents
  const Vec2 lands[] = {{-60, 70}, {60, 20}, {-20, -80}, {95, -85}, {-110, -20}};
  const float sizes[] = {62, 58, 52, 32, 30};
  for (int i = 0; i < 5; ++i) {
    Points land = blob(lands[i].x, lands[i].y, sizes[i], 0.4f, 26, rng);
    c.polyV(land, hex(0x9ef06a), hex(0x2e9a48));
    // The stroke follows the fill here, so its full width shows as a pale shore.
    c.outline(land, 3, hex(0xd8f0a0, 0.5f));
    c.poly(blob(lands[i].x + 8, lands[i].y + 6, sizes[i] * 0.45f, 0.35f, 16, rng), hex(0x6a9a3a, 0.55f));
    c.poly(blob(lands[i].x - 6, lands[i].y - 4, sizes[i] * 0.25f, 0.4f, 12, rng), hex(0xd8c690, 0.6f));
  }
  c.poly(polarCap(r, r * 0.82f, false, rng), hex(0xffffff, 0.9f));
  // clouds drift between the two pictures
  Rng clouds(picture == 0 ? 77u : 78u);
  for (int i = 0; i < 9; ++i) {
    const Vec2 p = inside(clouds, r, r * 0.3f);
    const float w = r * clouds.uniform(0.16f, 0.3f);
    c.ellipse(p.x, p.y, w, w * 0.28f, hex(0xffffff, 0.7f), clouds.uniform(-15, 15));
    c.ellipse(p.x + w * 0.3f, p.y + w * 0.12f, w * 0.55f, w * 0.22f, hex(0xffffff, 0.6f));
  }
  c.sphereShade(0, 0, r, 0.9f);
  // city lights twinkle on the night side of the second picture
  Rng lights(picture == 0 ? 900u : 901u);
  for (int i = 0; i < 14; ++i) {
    // The range of -100 to 10 degrees is centred on -45, opposite the default light at 135. The
    // lights are added after the shading, which would otherwise darken them.
    const float a = lights.uniform(-100, 10) * kPi / 180.0f;
    const float d = r * lights.uniform(0.55f, 0.9f);
    c.glow(d * std::cos(a), d * std::sin(a), 6, hex(0xffe08a, picture == 0 ? 0.5f : 0.85f));
  }
}

// index selects a row of the colour table and has to be within it; aura() clamps it first. Soft
// rings come first, then the ornaments of the index, then two accents common to all.
eng::Sprite buildAura(int index) {
  const float r = kHomeRadius;
  Canvas c("aura/" + std::to_string(index), 560, 560);
  static const uint32_t colours[kAuras][3] = {
      {0xffc86a, 0xfff0c0, 0xb0702a},  // amber, the rocky moons
      {0x7fe8ff, 0xeafcff, 0x2a8ae0},  // ice
      {0x4affc8, 0xd8fff0, 0x0aa080},  // ocean
      {0xff8a2a, 0xffe0a0, 0xd03010},  // gas giant fire
      {0xd27cff, 0xf8e0ff, 0x7a2ae0},  // crystal
  };
  const Color main = hex(colours[index][0]), light = hex(colours[index][1]), deep = hex(colours[index][2]);
  const float rr = r * 1.18f;
  // A wide faint ring, a narrower stronger one and a thin bright line share one radius, which
  // reads as a glowing band.
  Shape& wide = c.ring(0, 0, rr, r * 0.34f, alpha(main, 0.18f));
  wide.blend = eng::Blend::Add;
  Shape& mid = c.ring(0, 0, rr, r * 0.12f, alpha(main, 0.35f));
  mid.blend = eng::Blend::Add;
  c.ring(0, 0, rr, 4, alpha(light, 0.95f));
  c.ring(0, 0, rr + r * 0.16f, 2, alpha(light, 0.5f));
  Rng rng(static_cast<uint64_t>(index) * 55u + 3u);
  switch (index) {
    case 0:  // orbiting rock fragments
      for (int i = 0; i < 10; ++i) {
        const float a = 36.0f * static_cast<float>(i) * kPi / 180.0f;
        const float d = rr + rng.uniform(-14, 14);
        c.poly(ngon(d * std::cos(a), d * std::sin(a), rng.uniform(7, 13), 5, rng.uniform(0, 90)), hex(0xc89a62));
        c.glow(d * std::cos(a), d * std::sin(a), 18, alpha(main, 0.5f));
      }
      break;
    case 1:  // ice shards pointing outwards
      for (int i = 0; i < 12; ++i) {
        const float ang = 30.0f * static_cast<float>(i);
        const float a = ang * kPi / 180.0f;
        // Each shard starts 6 pixels inside the ring and ends 34 outside, 40 in all.
        const Vec2 base{(rr - 6) * std::cos(a), (rr - 6) * std::sin(a)};
        const Vec2 tip{(rr + 34) * std::cos(a), (rr + 34) * std::sin(a)};
        c.polyV(lens(base, tip, 14, 6), hex(0xffffff), hex(0x7fd8ff));
      }
      break;
    case 2: {  // a rolling wave around the planet, with bubbles
      Points wave;
      // The line is not closed by itself, so the last step repeats the start angle. 120 steps for
      // 12 crests give 10 per crest.
      for (int i = 0; i <= 120; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 120.0f;
        const float d = rr + 10 * std::sin(a * 12);
        wave.push_back({d * std::cos(a), d * std::sin(a)});
      }
      c.line(wave, 7, alpha(light, 0.9f));
      for (int i = 0; i < 14; ++i) {
        const float a = rng.uniform(0, 2 * kPi);
        const float d = rr + rng.uniform(-30, 30);
        c.ring(d * std::cos(a), d * std::sin(a), rng.uniform(4, 8), 2, alpha(light, 0.8f));
      }
      break;
    }
    case 3:  // flames licking outwards
      for (int i = 0; i < 16; ++i) {
        const float ang = 22.5f * static_cast<float>(i);
        const float a = ang * kPi / 180.0f;
        const float len = rng.uniform(34, 56);
        c.polyV(flame(rr * std::cos(a), rr * std::sin(a), 30, len, ang, rng.uniform(-6, 6)), hex(0xffe060, 0.9f),
                hex(0xe0400a, 0.8f));
        c.polyV(flame(rr * std::cos(a), rr * std::sin(a), 14, len * 0.55f, ang), hex(0xffffe0, 0.9f),
                hex(0xffa020, 0.8f));
      }
      break;
    default:  // a crown of crystal runes and stars
      c.ring(0, 0, rr - r * 0.16f, 2, alpha(light, 0.6f));
      for (int i = 0; i < 8; ++i) {
        const float ang = 45.0f * static_cast<float>(i);
        const float a = ang * kPi / 180.0f;
        const float x = rr * std::cos(a), y = rr * std::sin(a);
        // The diamond is built upright and turned by ang - 90, so its long axis points away from
        // the planet.
        c.polyV(xform({{0, 22}, {10, 0}, {0, -22}, {-10, 0}}, 1, 1, ang - 90.0f, x, y), hex(0xffffff), main);
        c.glow(x, y, 30, alpha(main, 0.7f));
      }
      for (int i = 0; i < 10; ++i) {
        const float a = rng.uniform(0, 2 * kPi);
        const float d = rr + rng.uniform(-40, 40);
        c.poly(star(d * std::cos(a), d * std::sin(a), 7, 2.5f, 4), alpha(light, 0.9f));
      }
      break;
  }
  c.glow(0, rr, 40, alpha(light, 0.5f));
  // 0.7 on both axes is about 0.99 of the ring radius, so this glow sits on the ring at the lower
  // left.
  c.glow(-rr * 0.7f, -rr * 0.7f, 30, alpha(deep, 0.6f));
  return c.finish();
}

eng::Sprite buildBurn(int i) {
  const float r = kHomeRadius;
  Canvas c("home/burn/" + std::to_string(i), 460, 460);
  Rng rng(600u + static_cast<uint64_t>(i));
  if (i == 0) {
    // the whole planet glows red hot
    c.glow(0, 0, r * 1.3f, hex(0xff4a10, 0.55f));
    // Almost clear in the middle and stronger at the edge, so the planet below stays visible.
    Shape& hot = c.circleR(0, 0, r, hex(0xff9a40, 0.05f), hex(0xff3a0a, 0.4f));
    hot.blend = eng::Blend::Add;
    for (int k = 0; k < 6; ++k) {
      const Vec2 a = inside(rng, r, r * 0.3f), b = inside(rng, r, r * 0.3f);
      Shape& l = c.line(jagged(a, b, 6, 10, rng), 5, hex(0xffb040, 0.9f));
      l.blend = eng::Blend::Add;
    }
  } else if (i == 1) {
    for (int k = 0; k < 18; ++k) {
      // 18 flames at 20 degree steps close the circle; the small random shift breaks up the
      // regular spacing.
      const float ang = 20.0f * static_cast<float>(k) + rng.uniform(-6, 6);
      const float a = ang * kPi / 180.0f;
      const float len = rng.uniform(40, 80);
      const float x = r * 0.95f * std::cos(a), y = r * 0.95f * std::sin(a);
      c.polyV(flame(x, y, 44, len, ang, rng.uniform(-8, 8)), hex(0xffd040, 0.95f), hex(0xe02a08, 0.9f));
      c.polyV(flame(x, y, 20, len * 0.55f, ang), hex(0xffffe0), hex(0xffa010));
    }
  } else {
    // Smoke is placed before the embers so that the sparks stay visible on top of it.
    for (int k = 0; k < 12; ++k) {
      const float a = rng.uniform(0, 2 * kPi);
      const float d = r * rng.uniform(0.95f, 1.15f);
      c.haze(d * std::cos(a), d * std::sin(a), rng.uniform(30, 52), hex(0x2a2226, 0.55f));
    }
    for (int k = 0; k < 26; ++k) {
      const float a = rng.uniform(0, 2 * kPi);
      const float d = r * rng.uniform(0.9f, 1.28f);
      c.circle(d * std::cos(a), d * std::sin(a), rng.uniform(2, 4.5f), hex(0xffd070));
      c.glow(d * std::cos(a), d * std::sin(a), 10, hex(0xff8020, 0.7f));
    }
  }
  return c.finish();
}

}  // namespace

// The radius of the body without halo or ring, in world units: 36 pixels at 100 per unit give
// 0.36.
float planetRadius(int kind) noexcept { return style(kind).radius / kWorldPixelsPerUnit; }
float homePlanetRadius() noexcept { return kHomeRadius / kWorldPixelsPerUnit; }

eng::Sprite planet(int kind, int look) {
  // Clamping before the key is formed lets out-of-range values share the entry of the nearest
  // valid one instead of adding copies under other names.
  kind = clampIndex(kind - 1, kPlanetKinds) + 1;
  look = clampIndex(look, kPlanetLooks);
  return cached("planet/" + std::to_string(kind) + "/" + std::to_string(look),
                [&] { return buildPlanet(kind, look); });
}

const std::vector<eng::Sprite>& explosionFrames(int kind) {
  kind = clampIndex(kind - 1, kPlanetKinds) + 1;
  static std::vector<eng::Sprite> frames[kPlanetKinds];
  static std::once_flag once[kPlanetKinds];
  // Each kind has its own flag, so its list is filled once, on first request, and only read after
  // that. The 7 in the loop and the 7 passed on have to match, or the last frame would not end at
  // 0.92.
  std::call_once(once[kind - 1], [&] {
    for (int f = 0; f < 7; ++f)
      frames[kind - 1].push_back(cached("explosion/" + std::to_string(kind) + "/" + std::to_string(f),
                                        [&] { return buildExplosion(kind, f, 7); }));
  });
  return frames[kind - 1];
}

const eng::AnimClip& explosionClip(int kind) {
  kind = clampIndex(kind - 1, kPlanetKinds) + 1;
  static eng::AnimClip clips[kPlanetKinds];
  static std::once_flag once[kPlanetKinds];
  // This flag is separate from the one in explosionFrames, so the nested call can fill the frames
  // while this one is still running.
  std::call_once(once[kind - 1],
                 [&] { clips[kind - 1] = frameClip("explode", explosionFrames(kind), 0.07f, "OnSetActive"); });
  return clips[kind - 1];
}

const std::vector<eng::Sprite>& hitSparkFrames() {
  static const std::vector<eng::Sprite> frames = [] {
    std::vector<eng::Sprite> v;
    // Five frames, to suit the division by 5 in buildSpark.
    for (int f = 0; f < 5; ++f) v.push_back(cached("effect/spark/" + std::to_string(f), [&] { return buildSpark(f); }));
    return v;
  }();
  return frames;
}

const eng::AnimClip& hitSparkClip() {
  static const eng::AnimClip clip = frameClip("spark", hitSparkFrames(), 0.05f, "OnSetActive");
  return clip;
}

eng::Sprite homePlanet(int picture) {
  picture = clampIndex(picture, kHomePictures);
  // These keys begin like those of the burns, but "home/burn/" keeps the two sets apart. picture
  // is captured by reference, which works because cached() runs the builder before it returns.
  return cached("home/" + std::to_string(picture), [&] {
    Canvas c("home/" + std::to_string(picture), 440, 440);
    homeBase(c, picture);
    return c.finish();
  });
}

eng::Sprite burn(int i) {
  // After the clamp, buildBurn can treat anything other than 0 and 1 as the smoke picture.
  i = clampIndex(i, kBurns);
  return cached("home/burn/" + std::to_string(i), [&] { return buildBurn(i); });
}

eng::Sprite aura(int index) {
  index = clampIndex(index, kAuras);
  return cached("aura/" + std::to_string(index), [&] { return buildAura(index); });
}

}  // namespace art
