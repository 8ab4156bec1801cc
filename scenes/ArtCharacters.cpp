// The thirty-one avatars (idle and attack frames, portraits, clips) and the three
// pets in their six level looks.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// A look's helmet is painted in two passes around the head: drawHelmetBack before it and
// drawHelmetFront after it. Emperor has a case in both, so it gets the halo behind and the crown
// in front. Robot has a case in neither, because drawAvatar swaps the whole head for it. A new
// value without a case still gets the plain ball head with the ordinary visor.
enum class Helmet : uint8_t {
  Dome, Antenna, Horns, CatEars, Crest, Crown, Halo, Spikes, BunnyEars, Knight, Robot, Wizard, Samurai, BearEars,
  Fin, Headphones, Emperor
};
// Each gun needs a case in both drawGun and muzzle. Without one, drawGun paints nothing, while
// muzzle still returns its fallback point, so a flash would hang in the air beside an empty hand.
enum class Gun : uint8_t { Blaster, Rifle, Cannon, Raygun, Staff, Gatling, Twin };

// Colours are 0xRRGGBB. Some of them also act as identity: the drawing code compares suit with
// 0xffd830 for the bee and 0x6a1424 for the demon, and suit plus accent for the medic. Recolouring
// those rows in kCast silently drops the second feeler and stripes, the dark horns or the chest
// cross unless the comparisons change too.
struct AvatarLook {
  uint32_t suit, suit2, accent, visor;
  Helmet helmet;
  Gun gun;
  // Since zero switches the cape off, a pure black cape can't be written as 0x000000; use a near
  // black such as 0x010101.
  uint32_t cape;  // 0: none
};

// The cast, in wardrobe order: entry k unlocks with the k-th boss.
constexpr AvatarLook kCast[kAvatars] = {
    {0xf4f8ff, 0x9fb4d8, 0x3ab0ff, 0x48c8ff, Helmet::Dome, Gun::Blaster, 0},           // rookie
    {0xff5a4a, 0xb02a2a, 0xffffff, 0xffd04a, Helmet::Antenna, Gun::Blaster, 0},        // red ranger
    {0x7ae8c0, 0x2a9a80, 0xfff0a0, 0x3affd8, Helmet::CatEars, Gun::Raygun, 0},         // mint scout
    {0xffd45a, 0xc08a20, 0xff3a3a, 0xff8a3a, Helmet::Knight, Gun::Rifle, 0xd02a3a},    // golden knight
    {0x44446a, 0x1a1a30, 0xff3a6a, 0xff3a6a, Helmet::Fin, Gun::Twin, 0x8a2ab0},        // shadow ninja
    {0xffb0d8, 0xe06aa8, 0xffffff, 0xff6ac0, Helmet::BunnyEars, Gun::Raygun, 0},       // pink bunny
    {0xa07850, 0x5a3a20, 0xd8d8e8, 0x8ad0ff, Helmet::Horns, Gun::Cannon, 0x3a6aff},    // viking
    {0xb0bccc, 0x5a6878, 0xffa020, 0xff5a20, Helmet::Robot, Gun::Gatling, 0},          // cyber robot
    {0x6a4ac8, 0x2a1a70, 0xffd04a, 0xc8a0ff, Helmet::Wizard, Gun::Staff, 0x3a1a80},    // wizard
    {0xe03838, 0x801818, 0xffd04a, 0xffd04a, Helmet::Samurai, Gun::Rifle, 0},          // samurai
    {0xffffff, 0xd8d0c0, 0xffd04a, 0x8ae0ff, Helmet::Halo, Gun::Staff, 0xfff0c8},      // angel
    {0x6a1424, 0x2a0610, 0xff3a20, 0xff3a20, Helmet::Horns, Gun::Cannon, 0x1a0a10},    // demon
    {0xc08a58, 0x7a4a28, 0xfff0d0, 0x5ad0ff, Helmet::BearEars, Gun::Blaster, 0},       // bear pilot
    {0xe0f6ff, 0x6ab8e8, 0x3ad0ff, 0x3ad0ff, Helmet::Crest, Gun::Rifle, 0x8fdcff},     // ice trooper
    {0x6a9a44, 0x34501e, 0xd8c070, 0xffd040, Helmet::Antenna, Gun::Gatling, 0},        // jungle commando
    {0x34344a, 0x14141e, 0x40ffb0, 0x40ffb0, Helmet::Headphones, Gun::Raygun, 0},      // space DJ
    {0xf4c448, 0x2a4ab0, 0x2a6aff, 0x40e0ff, Helmet::Crown, Gun::Staff, 0x2a4ab0},     // pharaoh
    {0x5a8ac8, 0x2a4a80, 0xf0f8ff, 0x80e8ff, Helmet::Fin, Gun::Cannon, 0},             // shark
    {0xff8a2a, 0x3a1a10, 0xffe040, 0xffe040, Helmet::Spikes, Gun::Cannon, 0},          // lava
    {0x3a2a7a, 0x140a3a, 0xff60e0, 0xff9af0, Helmet::Antenna, Gun::Raygun, 0x6a2ab0},  // galaxy
    {0xffffff, 0xc8e0d8, 0x30d070, 0x60f0a0, Helmet::Dome, Gun::Twin, 0},              // medic
    {0x3a3a4a, 0x1a1a24, 0xff4ab0, 0xff4ab0, Helmet::Crest, Gun::Gatling, 0},          // punk
    {0xfff4e6, 0xffa050, 0xff7a20, 0xffb060, Helmet::CatEars, Gun::Staff, 0xff8a30},   // fox spirit
    {0x30c080, 0x106040, 0xffd04a, 0x80ffc0, Helmet::Knight, Gun::Cannon, 0xf0c040},   // emerald knight
    {0x7a3ac8, 0x3a1470, 0xffd04a, 0xffd04a, Helmet::Crown, Gun::Rifle, 0xd02a3a},     // royal
    {0xffd830, 0x2a2010, 0x2a2010, 0xff9a20, Helmet::Antenna, Gun::Twin, 0},           // bee
    {0xa8e4ff, 0x4a8ad0, 0xffffff, 0xe0faff, Helmet::Wizard, Gun::Staff, 0xf4fbff},    // frost mage
    {0x2a9a64, 0x105034, 0xffc840, 0xffc840, Helmet::Horns, Gun::Rifle, 0xd03030},     // dragon rider
    {0x1e1e2a, 0x0a0a12, 0x20f0ff, 0x20f0ff, Helmet::Robot, Gun::Raygun, 0},           // neon
    {0xff5a24, 0xb02a10, 0xffd040, 0xfff080, Helmet::Crest, Gun::Staff, 0xff8a20},     // phoenix
    {0xfffaf0, 0xc8b890, 0xb05aff, 0xe0a0ff, Helmet::Emperor, Gun::Cannon, 0x7a2ad0},  // cosmic emperor
};

// Wide enough for the longest barrel and its muzzle flash.
constexpr int kAvatarWidth = 184, kAvatarHeight = 144;
// Outline colour of the avatars. Thin shapes get their outline by stroking the same path twice,
// first wide in this ink and then narrower in the fill colour.
const Color kInk = hex(0x161228);

// Default values give the idle stance. framePose fills the fields by position, so reordering them
// here would quietly swap lean, kick, flash and smoke there.
struct Pose {
  float lean = 0;    // pixels the body leans back
  float gunRot = 0;  // degrees the gun kicks up
  float flash = 0;   // 0..1 size of the muzzle flash
  float smoke = 0;   // 0..1 puff after the shot
};

// Where the barrel ends, relative to the hand.
Vec2 muzzle(Gun g) {
  // Points are in the gun's own unrotated space, hand at the origin and barrel along +x, and have
  // to follow the shapes in drawGun. The blaster's last barrel piece is centred at x 29 and 10
  // wide, so it ends at 29 + 5 = 34; the rifle's ends at 40 + 8 = 48.
  switch (g) {
    case Gun::Blaster: return {34, 4};
    case Gun::Rifle: return {48, 4};
    case Gun::Cannon: return {38, 5};
    case Gun::Raygun: return {36, 4};
    case Gun::Staff: return {24, 30};
    case Gun::Gatling: return {42, 4};
    case Gun::Twin: return {32, 4};
  }
  // Reached only if g holds none of the listed values; it then behaves like the blaster.
  return {34, 4};
}

// Builds the gun from pieces placed relative to the hand, then turns them all by rot about that
// hand, so the gun kicks as one rigid object. Later pieces cover earlier ones, which makes the
// order of calls within a case part of the picture.
void drawGun(Canvas& c, const AvatarLook& L, Vec2 hand, float rot) {
  const Color metal = hex(0xd8e0ec), metal2 = hex(0x6a7488), acc = hex(L.accent);
  // x and y are the centre of the box, not a corner. The corners are worked out before the
  // rotation, so a piece swings around the hand rather than around its own middle: part(29, 4, 10,
  // 6, ...) covers x 24 to 34 and y 1 to 7 before it is turned.
  auto part = [&](float x, float y, float w, float h, Color a, Color b, float rr) {
    const Points box{{x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x + w / 2, y + h / 2}, {x - w / 2, y + h / 2}};
    (void)rr;
    c.polyO(xform(box, 1, 1, rot, hand.x, hand.y), a, b, kInk, 2);
  };
  // Only the centre has to be rotated, as a circle's outline looks the same at any angle.
  auto disc = [&](float x, float y, float r, Color a, Color b) {
    const Points d = xform({{x, y}}, 1, 1, rot, hand.x, hand.y);
    c.circleO(d[0].x, d[0].y, r, a, b, kInk, 2);
  };
  switch (L.gun) {
    case Gun::Blaster:
      part(2, -6, 7, 12, metal2, shade(metal2, 0.6f), 2);
      part(12, 3, 26, 12, metal, metal2, 3);
      part(29, 4, 10, 6, metal2, shade(metal2, 0.7f), 1);
      part(12, 5, 14, 3, acc, shade(acc, 0.7f), 1);
      break;
    case Gun::Rifle:
      part(0, -6, 7, 12, metal2, shade(metal2, 0.6f), 2);
      part(-8, 0, 14, 8, shade(acc, 0.8f), shade(acc, 0.5f), 2);
      part(16, 2, 34, 10, metal, metal2, 2);
      part(40, 4, 16, 4, metal2, shade(metal2, 0.7f), 1);
      part(16, 10, 14, 5, hex(0x2a2a3a), hex(0x101018), 2);
      disc(23, 10, 2.5f, acc, acc);
      break;
    case Gun::Cannon:
      part(2, -7, 8, 12, metal2, shade(metal2, 0.6f), 2);
      part(12, 5, 30, 18, shade(acc, 1.0f), shade(acc, 0.55f), 5);
      part(32, 5, 8, 24, metal, metal2, 2);
      part(10, 5, 6, 20, metal, metal2, 1);
      break;
    case Gun::Raygun:
      part(2, -6, 7, 12, metal2, shade(metal2, 0.6f), 2);
      disc(6, 4, 10, tint(acc, 0.3f), acc);
      part(22, 4, 18, 6, metal, metal2, 2);
      part(18, 4, 3, 12, acc, shade(acc, 0.6f), 1);
      part(25, 4, 3, 10, acc, shade(acc, 0.6f), 1);
      disc(33, 4, 4, hex(0xffffff), acc);
      break;
    case Gun::Staff: {
      // The shaft slants past the hand, which closes over it later. Stroking it 8 wide in ink and
      // then 5 wide in brown leaves an outline of 1.5 on each side.
      const Points s = xform({{-10, -18}, {22, 26}}, 1, 1, rot, hand.x, hand.y);
      c.line(s, 8, kInk);
      c.line(s, 5, hex(0x9a6a3a));
      // The same point that muzzle returns for the staff, so the flash bursts from the orb. Move
      // both together.
      const Points tip = xform({{24, 30}}, 1, 1, rot, hand.x, hand.y);
      c.glow(tip[0].x, tip[0].y, 18, alpha(acc, 0.8f));
      c.circleO(tip[0].x, tip[0].y, 8, hex(0xffffff), acc, kInk, 2);
      // The prongs come after the orb so that they overlap its edge and seem to hold it.
      const Points prong1 = xform({{18, 22}, {16, 34}, {22, 28}}, 1, 1, rot, hand.x, hand.y);
      const Points prong2 = xform({{18, 22}, {30, 26}, {24, 22}}, 1, 1, rot, hand.x, hand.y);
      c.polyO(prong1, hex(0xffd04a), hex(0xb08020), kInk, 1.5f);
      c.polyO(prong2, hex(0xffd04a), hex(0xb08020), kInk, 1.5f);
      break;
    }
    case Gun::Gatling:
      part(2, -6, 7, 12, metal2, shade(metal2, 0.6f), 2);
      part(10, 3, 22, 16, shade(acc, 1.0f), shade(acc, 0.55f), 4);
      // Three barrels 4 thick, spaced 5 apart, leave a gap of 1 between them. The upright band at
      // x 24 is painted afterwards and, at 18 high, spans all three.
      part(32, 8, 20, 4, metal, metal2, 1);
      part(32, 3, 20, 4, metal, metal2, 1);
      part(32, -2, 20, 4, metal, metal2, 1);
      part(24, 3, 4, 18, metal2, shade(metal2, 0.6f), 1);
      break;
    case Gun::Twin:
      // The far gun goes first and sits higher, so the near gun and its grip overlap it.
      part(14, 10, 22, 8, metal2, shade(metal2, 0.6f), 2);
      part(26, 11, 8, 4, metal, metal2, 1);
      part(1, -6, 7, 11, metal2, shade(metal2, 0.6f), 2);
      part(12, 2, 24, 10, metal, metal2, 2);
      part(27, 3, 8, 5, metal2, shade(metal2, 0.7f), 1);
      part(10, 3, 8, 3, acc, acc, 1);
      break;
  }
}

// Paints the pieces whose roots the head must hide, so it has to run before the head is drawn. h
// is the head's centre and r its radius; most offsets are multiples of r and follow a change of
// head size, while the spikes and stroke widths are fixed in pixels.
void drawHelmetBack(Canvas& c, const AvatarLook& L, Vec2 h, float r) {
  const Color suit = hex(L.suit), suit2 = hex(L.suit2), acc = hex(L.accent);
  switch (L.helmet) {
    case Helmet::CatEars: {
      c.polyO({{h.x - r * 0.85f, h.y + r * 0.4f}, {h.x - r * 0.7f, h.y + r * 1.3f}, {h.x - r * 0.15f, h.y + r * 0.85f}},
              suit, suit2, kInk, 2.5f);
      c.polyO({{h.x + r * 0.1f, h.y + r * 0.9f}, {h.x + r * 0.6f, h.y + r * 1.35f}, {h.x + r * 0.8f, h.y + r * 0.45f}},
              suit, suit2, kInk, 2.5f);
      c.poly({{h.x + r * 0.25f, h.y + r * 0.85f}, {h.x + r * 0.58f, h.y + r * 1.15f}, {h.x + r * 0.68f, h.y + r * 0.6f}},
             acc);
      break;
    }
    case Helmet::BunnyEars:
      c.ellipseO(h.x - r * 0.45f, h.y + r * 1.3f, r * 0.22f, r * 0.62f, suit, suit2, kInk, 2.5f, 15);
      c.ellipseO(h.x + r * 0.2f, h.y + r * 1.35f, r * 0.22f, r * 0.62f, suit, suit2, kInk, 2.5f, -12);
      c.ellipse(h.x + r * 0.2f, h.y + r * 1.35f, r * 0.1f, r * 0.45f, acc, -12);
      break;
    case Helmet::BearEars:
      c.circleO(h.x - r * 0.7f, h.y + r * 0.75f, r * 0.3f, suit, suit2, kInk, 2.5f);
      c.circleO(h.x + r * 0.55f, h.y + r * 0.85f, r * 0.3f, suit, suit2, kInk, 2.5f);
      c.circle(h.x + r * 0.55f, h.y + r * 0.85f, r * 0.15f, acc);
      break;
    case Helmet::Spikes:
      for (int i = 0; i < 3; ++i) {
        // Spikes fan over the back of the head at 130, 158 and 186 degrees. The triangle is
        // modelled pointing up, which is 90 degrees, so turning it by a - 90 makes it point
        // outwards. Its base sits at 0.85 r, inside the head's circle, and is covered when the
        // head is painted.
        const float a = 130.0f + 28.0f * static_cast<float>(i);
        const float ar = a * kPi / 180.0f;
        c.polyO(xform({{-7, 0}, {0, 26}, {7, 0}}, 1, 1, a - 90.0f, h.x + r * 0.85f * std::cos(ar),
                      h.y + r * 0.85f * std::sin(ar)),
                acc, shade(acc, 0.6f), kInk, 2);
      }
      break;
    case Helmet::Halo:
    case Helmet::Emperor: {
      const float hy = h.y + r * 1.15f;
      c.glow(h.x, hy, r * 0.9f, hex(0xffe070, 0.6f));
      c.line(closed(ellipsePath(h.x, hy, r * 0.62f, r * 0.18f, 32)), 5, hex(0xffe070));
      break;
    }
    default:
      break;
  }
}

// Paints the pieces that lie over the head and visor, so it has to run after both. It takes the
// same h and r as drawHelmetBack, which keeps the two halves of the Emperor's headgear lined up.
void drawHelmetFront(Canvas& c, const AvatarLook& L, Vec2 h, float r) {
  const Color suit = hex(L.suit), suit2 = hex(L.suit2), acc = hex(L.accent);
  const Color gold = hex(0xffd04a), gold2 = hex(0xc08a20);
  switch (L.helmet) {
    case Helmet::Dome:
      c.rect(h.x - r * 0.15f, h.y + r * 0.75f, r * 0.5f, r * 0.14f, acc, 3, 10);
      c.circle(h.x - r * 0.72f, h.y + r * 0.05f, r * 0.16f, acc);
      break;
    case Helmet::Antenna: {
      // a is the root on the head and b the tip, which carries the glowing ball.
      const Vec2 a{h.x - r * 0.35f, h.y + r * 0.9f}, b{h.x - r * 0.6f, h.y + r * 1.55f};
      c.line({a, b}, 5, kInk);
      c.line({a, b}, 2.5f, hex(0xc8d0e0));
      c.glow(b.x, b.y, 10, alpha(acc, 0.9f));
      c.circleO(b.x, b.y, 4.5f, tint(acc, 0.5f), acc, kInk, 2);
      if (L.suit == 0xffd830) {  // the bee has two
        const Vec2 a2{h.x + r * 0.1f, h.y + r * 0.95f}, b2{h.x + r * 0.25f, h.y + r * 1.6f};
        c.line({a2, b2}, 5, kInk);
        c.line({a2, b2}, 2.5f, hex(0x2a2010));
        c.circleO(b2.x, b2.y, 4.5f, hex(0x3a3020), hex(0x1a1008), kInk, 2);
      }
      break;
    }
    case Helmet::Horns: {
      // The demon is recognised by its suit colour and gets near-black horns; the other horned
      // looks get ivory ones.
      const Color hc = L.suit == 0x6a1424 ? hex(0x2a0a10) : hex(0xf4ecd8);
      const Color hc2 = L.suit == 0x6a1424 ? hex(0x100406) : hex(0xb8a888);
      c.polyO({{h.x - r * 0.75f, h.y + r * 0.5f}, {h.x - r * 1.25f, h.y + r * 1.35f}, {h.x - r * 0.4f, h.y + r * 0.85f}},
              hc, hc2, kInk, 2.5f);
      c.polyO({{h.x + r * 0.35f, h.y + r * 0.85f}, {h.x + r * 1.0f, h.y + r * 1.45f}, {h.x + r * 0.75f, h.y + r * 0.5f}},
              hc, hc2, kInk, 2.5f);
      break;
    }
    case Helmet::Crest:
    case Helmet::Fin: {
      // Fin leaves the case here with a single blade. Only Crest goes on to the loop below.
      if (L.helmet == Helmet::Fin) {
        c.polyO({{h.x - r * 0.6f, h.y + r * 0.75f}, {h.x - r * 0.5f, h.y + r * 1.45f}, {h.x + r * 0.25f, h.y + r * 0.95f}},
                acc, shade(acc, 0.6f), kInk, 2.5f);
        break;
      }
      for (int i = 0; i < 4; ++i) {
        // Four spikes at 150, 125, 100 and 75 degrees, each turned by its angle minus 90 to point
        // away from the head's centre. Their bases at 0.9 r lie on top of the head, as this pass
        // comes after it.
        const float a = (150.0f - 25.0f * static_cast<float>(i)) * kPi / 180.0f;
        const float bx = h.x + r * 0.9f * std::cos(a), by = h.y + r * 0.9f * std::sin(a);
        c.polyO(xform({{-6, 0}, {0, 20}, {6, 0}}, 1, 1, (150.0f - 25.0f * static_cast<float>(i)) - 90.0f, bx, by), acc,
                shade(acc, 0.6f), kInk, 2);
      }
      break;
    }
    case Helmet::Crown:
    case Helmet::Emperor: {
      // y0 is the crown's base line, at 0.72 r above the head's centre, and w half its width. The
      // points run from the left base over three peaks to the right base, with the middle peak
      // highest. The jewels are placed from y0 and w as well, so they move with the crown.
      const float y0 = h.y + r * 0.72f, w = r * 0.62f;
      const Points crown{{h.x - w, y0},           {h.x - w * 1.1f, y0 + r * 0.55f}, {h.x - w * 0.5f, y0 + r * 0.25f},
                         {h.x, y0 + r * 0.7f},    {h.x + w * 0.5f, y0 + r * 0.25f}, {h.x + w * 1.1f, y0 + r * 0.55f},
                         {h.x + w, y0}};
      c.polyO(crown, gold, gold2, kInk, 2.5f);
      c.circle(h.x, y0 + r * 0.2f, r * 0.1f, hex(0xff3a5a));
      c.circle(h.x - w * 0.6f, y0 + r * 0.12f, r * 0.07f, hex(0x3ad0ff));
      c.circle(h.x + w * 0.6f, y0 + r * 0.12f, r * 0.07f, hex(0x3ad0ff));
      break;
    }
    case Helmet::Knight: {
      const Points plume{{h.x - r * 0.2f, h.y + r * 0.9f}, {h.x - r * 1.1f, h.y + r * 1.2f},
                         {h.x - r * 1.3f, h.y + r * 0.5f}, {h.x - r * 0.6f, h.y + r * 0.8f}};
      c.polyO(plume, acc, shade(acc, 0.6f), kInk, 2);
      break;
    }
    case Helmet::Wizard: {
      const Points hat{{h.x - r * 1.05f, h.y + r * 0.55f}, {h.x + r * 0.95f, h.y + r * 0.6f},
                       {h.x + r * 0.2f, h.y + r * 1.0f},   {h.x - r * 0.5f, h.y + r * 2.0f},
                       {h.x - r * 0.25f, h.y + r * 1.0f}};
      c.polyO(hat, suit, suit2, kInk, 2.5f);
      c.poly(star(h.x - r * 0.1f, h.y + r * 0.95f, r * 0.2f, r * 0.08f, 5), acc);
      break;
    }
    case Helmet::Samurai: {
      const Points v{{h.x + r * 0.05f, h.y + r * 0.75f}, {h.x - r * 0.75f, h.y + r * 1.55f},
                     {h.x - r * 0.05f, h.y + r * 1.0f},  {h.x + r * 0.7f, h.y + r * 1.6f},
                     {h.x + r * 0.25f, h.y + r * 0.8f}};
      c.polyO(v, gold, gold2, kInk, 2);
      c.circle(h.x + r * 0.1f, h.y + r * 0.8f, r * 0.12f, hex(0xff3a3a));
      break;
    }
    case Helmet::Headphones:
      // At 1.05 r the band runs just outside the head, 29.4 against 28, from 20 to 160 degrees
      // over the top. Only one ear cup is drawn, since the figure is turned to the right.
      c.line(arc(h.x, h.y, r * 1.05f, 20, 160, 16), 6, kInk);
      c.line(arc(h.x, h.y, r * 1.05f, 20, 160, 16), 3, acc);
      c.circleO(h.x - r * 0.35f, h.y + r * 0.05f, r * 0.32f, hex(0x3a3a4a), hex(0x1a1a24), kInk, 2.5f);
      c.circle(h.x - r * 0.35f, h.y + r * 0.05f, r * 0.14f, acc);
      break;
    default:
      break;
  }
}

// Paints one figure from back to front; nothing is sorted, so the order of calls decides what
// hides what. The origin is the middle of the canvas, y points up and the figure faces right.
// Parts placed from bx lean with the recoil, while the ground shadow and legs use fixed x values
// and stay planted.
void drawAvatar(Canvas& c, const AvatarLook& L, const Pose& p) {
  const Color suit = hex(L.suit), suit2 = hex(L.suit2), acc = hex(L.accent);
  const float bx = -p.lean;  // the body leans back on recoil; the feet stay
  c.ellipse(-6, -64, 30, 5, hex(0x000000, 0.3f));
  // cape flows behind, swept back by the recoil
  if (L.cape != 0) {
    const Color cape = hex(L.cape);
    // The hem takes the lean a second time, so it trails further than the shoulders. With lean 4,
    // bx is -4 and the top edge shifts by 4, but the lowest corner goes from x -30 to -4 - 30 - 6
    // = -40.
    const Points cp{{bx - 2, -4}, {bx - 24, -6}, {bx - 40 - p.lean, -40}, {bx - 30 - p.lean * 1.5f, -58},
                    {bx - 16, -50}, {bx - 2, -40}};
    c.polyO(cp, cape, shade(cape, 0.55f), kInk, 2.5f);
  }
  // jetpack
  c.rectO(bx - 24, -16, 12, 30, hex(0xc8d0dc), hex(0x6a7488), kInk, 2.5f, 4);
  c.rect(bx - 24, -33, 8, 5, hex(0xff9a30), 2);
  // legs and boots
  for (int i = 0; i < 2; ++i) {
    // The first leg is the far one: further back, in a darker shade, and painted first so the near
    // leg can overlap it.
    const float lx = i == 0 ? -16.0f : -1.0f;
    c.rectO(lx, -50, 11, 18, i == 0 ? shade(suit, 0.8f) : suit, suit2, kInk, 2.5f, 3);
    c.rectO(lx + 2, -59, 15, 8, hex(0x4a4a5a), hex(0x24242e), kInk, 2.5f, 3);
  }
  // back arm
  c.rectO(bx - 2, -20, 22, 9, shade(suit, 0.75f), shade(suit2, 0.75f), kInk, 2.5f, 4, -8);
  // torso
  c.rectO(bx - 8, -27, 30, 32, suit, suit2, kInk, 2.5f, 10);
  c.rectV(bx - 4, -21, 16, 14, tint(acc, 0.2f), shade(acc, 0.75f), 4);
  c.circle(bx - 4, -21, 3, hex(0xffffff, 0.9f));
  c.rect(bx - 8, -39, 30, 5, shade(suit2, 0.7f), 2);
  c.rect(bx - 2, -39, 7, 5, hex(0xffd04a), 1.5f);
  if (L.suit == 0xffd830) {  // bee stripes
    c.rect(bx - 8, -30, 28, 4, hex(0x2a2010), 1);
    c.rect(bx - 8, -14, 28, 4, hex(0x2a2010), 1);
  }
  // Suit colour alone isn't enough here: the angel also wears 0xffffff, and only the accent tells
  // the medic apart.
  if (L.suit == 0xffffff && L.accent == 0x30d070) {  // medic cross
    c.rect(bx - 4, -21, 10, 3, hex(0xffffff));
    c.rect(bx - 4, -21, 3, 10, hex(0xffffff));
  }
  // head
  const Vec2 h{bx - 6, 18};
  const float hr = 28;
  // This must stay ahead of the head below, which covers the roots of ears and spikes.
  drawHelmetBack(c, L, h, hr);
  c.rectO(h.x + 2, -4, 22, 8, shade(suit2, 0.9f), shade(suit2, 0.6f), kInk, 2, 3);
  // The robot gets a box of about 53 by 49 instead of the ball, with its visor strip, side bolt
  // and aerial drawn right here because neither helmet pass handles it.
  if (L.helmet == Helmet::Robot) {
    c.rectO(h.x, h.y, hr * 1.9f, hr * 1.75f, suit, suit2, kInk, 3, 10);
    c.rectO(h.x + 6, h.y - 1, hr * 1.3f, hr * 0.85f, hex(0x0a1420), hex(0x1a2a3a), kInk, 2, 6);
    c.rect(h.x + 6, h.y - 1, hr * 1.0f, 4, alpha(hex(L.visor), 0.95f), 2);
    c.glow(h.x + 6, h.y - 1, 18, alpha(hex(L.visor), 0.6f));
    c.circle(h.x - hr * 0.95f, h.y + 4, 4, acc);
    c.line({{h.x - 10, h.y + hr * 0.87f}, {h.x - 14, h.y + hr * 1.4f}}, 3, kInk);
    c.circle(h.x - 14, h.y + hr * 1.4f, 4, acc);
  } else {
    c.circleO(h.x, h.y, hr, tint(suit, 0.15f), suit2, kInk, 3);
    c.sphereShade(h.x, h.y, hr, 0.6f);
    // The knight has a glowing slit in a dark face plate. The bar painted after the slit splits it
    // in two, and the glow goes over both.
    if (L.helmet == Helmet::Knight) {
      c.ellipseO(h.x + 9, h.y - 1, 17, 13, hex(0x2a2a3a), hex(0x101018), kInk, 2);
      c.rect(h.x + 10, h.y + 1, 24, 4, alpha(hex(L.visor), 0.95f), 2);
      c.rect(h.x + 12, h.y - 6, 4, 12, hex(0x2a2a3a), 1);
      c.glow(h.x + 12, h.y + 1, 14, alpha(hex(L.visor), 0.6f));
    } else {
      const Color v = hex(L.visor);
      // Shifting the visor 9 to the right of the head's centre is what makes a round head look to
      // the right.
      c.ellipseO(h.x + 9, h.y - 1, 18, 14, mix(v, hex(0x0a1030), 0.75f), mix(v, hex(0x0a1030), 0.2f), kInk, 2.5f);
      c.ellipse(h.x + 5, h.y + 5, 9, 4, hex(0xffffff, 0.75f), 20);
      c.circle(h.x + 19, h.y - 6, 2.5f, hex(0xffffff, 0.8f));
      if (L.helmet == Helmet::Emperor) c.poly(star(h.x - 14, h.y + 6, 6, 2.5f, 4), hex(0xffd04a));
    }
  }
  drawHelmetFront(c, L, h, hr);
  // front arm and gun
  const Vec2 hand{bx + 18, -20};
  drawGun(c, L, hand, p.gunRot);
  c.rectO(bx + 6, -20, 22, 9, suit, suit2, kInk, 2.5f, 4, -4);
  c.circleO(hand.x, hand.y, 5.5f, hex(0xe8e8f0), hex(0x9a9aaa), kInk, 2);
  // Repeats the transform drawGun applies, so flash and smoke stay on the barrel's end at any
  // kick. For a blaster in frame 1, lean 4 puts the hand at (14, -20), and (34, 4) turned by 12
  // degrees becomes about (32.4, 11), which places the tip near (46.4, -9).
  const Vec2 tip = xform({muzzle(L.gun)}, 1, 1, p.gunRot, hand.x, hand.y)[0];
  if (p.flash > 0) {
    // The one factor f scales radii and offsets alike, so a weaker flash shrinks back towards the
    // muzzle: the outer star's radius is 18 at full size and 9.9 at 0.55.
    const float f = p.flash;
    c.glow(tip.x + 6 * f, tip.y, 30 * f, alpha(tint(acc, 0.4f), 0.9f));
    c.poly(xform(star(0, 0, 18 * f, 6 * f, 5, 0), 1.4f, 1.0f, p.gunRot, tip.x + 8 * f, tip.y), hex(0xfff6c0, 0.95f));
    c.poly(xform(star(0, 0, 9 * f, 3 * f, 5, 0), 1.4f, 1.0f, p.gunRot, tip.x + 6 * f, tip.y), hex(0xffffff));
  }
  // Smoke grows and thickens with the same value. The nearer puff has radius 7 and opacity 0.15 at
  // 0.3, then radius 12 and opacity 0.4 at 0.8.
  if (p.smoke > 0) {
    c.haze(tip.x + 8, tip.y + 6, 10 * p.smoke + 4, hex(0xd8d8e8, 0.5f * p.smoke));
    c.haze(tip.x + 16, tip.y + 12, 7 * p.smoke + 3, hex(0xd8d8e8, 0.35f * p.smoke));
  }
}

// Frames 1 to 3 are one shot dying away: recoil and flash are strongest at once, while smoke
// builds up as they fade. Values are lean, gunRot, flash, smoke. Frame 0 and any other number give
// the idle pose.
Pose framePose(int frame) {
  switch (frame) {
    case 1: return {4, 12, 1.0f, 0};
    case 2: return {2.5f, 6, 0.55f, 0.3f};
    case 3: return {1, 2, 0, 0.8f};
    default: return {};
  }
}

// Serves as both the cache key and the canvas name, for example "avatar/5/2". Frames are numbers,
// so they can't clash with the "/portrait" key of the same avatar.
std::string avatarKey(int index, int frame) { return "avatar/" + std::to_string(index) + "/" + std::to_string(frame); }

// --- pets ---
const Color kPetInk = hex(0x1a1426);

// Draws one wing and its mirror image by multiplying each x by -1 and then +1. span sets the
// reach, and every band lifts the tip by 3, from 28 at band 2 to 37 at band 5.
void petWings(Canvas& c, Color a, Color b, float span, int band) {
  for (int side = -1; side <= 1; side += 2) {
    const float s = static_cast<float>(side);
    Points w{{s * 10, 4}, {s * span, 22 + 3.0f * band}, {s * (span + 4), 6}, {s * (span - 4), -6}, {s * 12, -4}};
    c.polyO(w, a, b, kPetInk, 2);
  }
}

// Draws a pet centred on the origin, adding features as the band rises: a sparkle from 1, wings
// from 2, a ring from 3, a crown from 4 and circling stars at 5. Both arguments index the tint
// table directly, so they must already be in range; pet() sees to that before building.
void drawPet(Canvas& c, int index, int band) {
  static const uint32_t tints[kPets][kPetBands] = {
      {0xff6a3a, 0xff3a5a, 0xff8a1a, 0xe02aa0, 0xffc030, 0xfff0a0},  // fire sprite, grows hotter
      {0x5ab8ff, 0x3ad8e0, 0x7a7aff, 0x2a6ae0, 0xd0e8ff, 0xfff0a0},  // star drone
      {0xffd04a, 0xffa84a, 0x8ae04a, 0xff70c0, 0xb070ff, 0xfff0a0},  // lucky saucer
  };
  const Color m = hex(tints[index][band]);
  const Color m2 = shade(m, 0.55f);
  // The glow strengthens with the band, from 0.25 opacity at band 0 to 0.85 at band 5, while its
  // radius grows from 40 to 55.
  const float aura = 0.25f + 0.12f * static_cast<float>(band);
  c.glow(0, 0, 40 + 3.0f * band, alpha(m, aura));
  if (band >= 3) c.ring(0, 0, 40, 2, alpha(tint(m, 0.5f), 0.6f));
  if (band == 5) {
    for (int i = 0; i < 6; ++i) {
      // Six stars at 30, 90 and so on to 330 degrees, evenly spaced on a circle of radius 44.
      const float a = (30.0f + 60.0f * static_cast<float>(i)) * kPi / 180.0f;
      c.poly(star(44 * std::cos(a), 44 * std::sin(a), 6, 2, 4), hex(0xffffff, 0.9f));
    }
  }
  switch (index) {
    case 0: {  // a flame sprite with wings
      // Wings come before the body in each pet so that their inner ends disappear behind it.
      if (band >= 2) petWings(c, tint(m, 0.3f), m2, 34 + 2.0f * band, band);
      c.polyO(flame(0, -16, 40, 52 + 2.0f * band, 90, 4), tint(m, 0.35f), m, kPetInk, 2.5f);
      c.poly(flame(0, -14, 22, 30, 90, 2), hex(0xfff4c0, 0.9f));
      c.circleO(0, -6, 15, tint(m, 0.5f), m, kPetInk, 2);
      c.ellipse(-5, -4, 3, 4.5f, kPetInk);
      c.ellipse(5, -4, 3, 4.5f, kPetInk);
      c.circle(-4, -2.5f, 1.2f, hex(0xffffff));
      c.circle(6, -2.5f, 1.2f, hex(0xffffff));
      c.line(arc(0, -10, 4, 200, 340, 8), 2, kPetInk);
      break;
    }
    case 1: {  // a star-shaped drone
      if (band >= 2) petWings(c, hex(0xd8e8ff), hex(0x6a88b0), 32 + 2.0f * band, band);
      // The outer radius grows by 1.5 a band, and the star gains a sixth point at band 4. The
      // aerial below repeats the same 30 + 1.5 * band to start at the star's upper tip, so change
      // them together.
      const Points s = star(0, 0, 30 + 1.5f * band, 15, band >= 4 ? 6 : 5);
      c.polyO(s, tint(m, 0.4f), m2, kPetInk, 2.5f);
      c.circleO(0, 0, 12, hex(0x1a2a40), hex(0x0a1020), kPetInk, 2);
      c.glow(0, 0, 10, alpha(tint(m, 0.5f), 0.9f));
      c.circle(0, 0, 5, tint(m, 0.6f));
      c.line({{0, 30.0f + 1.5f * band}, {0, 42.0f + 1.5f * band}}, 2, kPetInk);
      c.circle(0, 43.0f + 1.5f * band, 3, hex(0xfff0a0));
      break;
    }
    // As the default case this also catches any index beyond the first two, so a further pet would
    // appear as a saucer until it has its own case.
    default: {  // a little saucer with a cat pilot
      if (band >= 2) petWings(c, tint(m, 0.4f), m2, 36 + 2.0f * band, band);
      c.circleO(0, 6, 15, hex(0xd8f4ff, 0.9f), hex(0x7ab8e8, 0.8f), kPetInk, 2);
      c.circleO(0, 4, 9, hex(0xfff0e0), hex(0xe8c8a0), kPetInk, 1.5f);
      c.poly({{-8, 9}, {-6, 17}, {-2, 11}}, hex(0xfff0e0));
      c.poly({{8, 9}, {6, 17}, {2, 11}}, hex(0xfff0e0));
      c.circle(-3, 4, 1.5f, kPetInk);
      c.circle(3, 4, 1.5f, kPetInk);
      // The hull is painted after the dome and pilot, hiding their lower parts so the cat seems to
      // sit inside.
      c.ellipseO(0, -6, 32, 10, tint(m, 0.35f), m2, kPetInk, 2.5f);
      for (int i = -2; i <= 2; ++i) c.circle(9.0f * i, -8, 2.5f, hex(0xfff6c0));
      c.circleO(24, -18, 7, hex(0xffe070), hex(0xc89020), kPetInk, 1.5f);
      break;
    }
  }
  if (band >= 4) {  // a crown for the highest bands
    const Points crown{{-9, 20}, {-11, 30}, {-5, 25}, {0, 32}, {5, 25}, {11, 30}, {9, 20}};
    // The drone's crown is raised 14 rather than 10 to sit higher on its star body.
    c.polyO(xform(crown, 1, 1, 0, 0, index == 1 ? 14 : 10), hex(0xffe070), hex(0xc08a20), kPetInk, 1.5f);
  }
  if (band >= 1) {  // a sparkle earned at the second band, more as the pet grows
    // Band 1 shows one sparkle, band 2 two, and from band 3 on the count stays at three. They run
    // from left to right at x -26, 0 and 26, the middle one 6 higher.
    for (int i = 0; i < std::min(band, 3); ++i)
      c.poly(star(-26.0f + 26.0f * i, -30.0f + 6.0f * (i % 2), 5, 1.8f, 4), hex(0xffffff, 0.9f));
  }
}

eng::Sprite buildPet(int index, int band) {
  // drawn small, then enlarged into the sprite
  Canvas raw("raw", 112, 112);
  drawPet(raw, index, band);
  // 150 pixels a unit: about 0.85 units in the world, 128 pixels in the panel
  Canvas c("pet/" + std::to_string(index) + "/" + std::to_string(band), 128, 128, 150);
  // Only the description of the raw canvas is used; finish() is called on the outer canvas alone,
  // so a single sprite results.
  c.embed(raw.desc(), 0, 0, 1.3f);
  return c.finish();
}

}  // namespace

eng::Sprite avatar(int index, int frame) {
  // Clamping comes before the key is built, so the key and the kCast row agree and an out-of-range
  // request shares the entry of the index it is clamped to.
  index = clampIndex(index, kAvatars);
  frame = clampIndex(frame, kAvatarFrames);
  // The builder captures index and frame by reference, so it has to run before this function
  // returns and must not be kept for later.
  return cached(avatarKey(index, frame), [&] {
    Canvas c(avatarKey(index, frame), kAvatarWidth, kAvatarHeight);
    drawAvatar(c, kCast[index], framePose(frame));
    return c.finish();
  });
}

eng::Sprite avatarPortrait(int index) {
  index = clampIndex(index, kAvatars);
  const std::string key = "avatar/" + std::to_string(index) + "/portrait";
  return cached(key, [&] {
    Canvas c(key, 160, 160);
    const AvatarLook& L = kCast[index];
    const Color acc = hex(L.accent);
    c.rect(0, 0, 160, 160, hex(0x0c1030), 22);
    c.rectV(0, 0, 152, 152, mix(acc, hex(0x1a2050), 0.55f), hex(0x0a0c24), 18);
    c.glow(0, 10, 90, alpha(tint(acc, 0.3f), 0.45f));
    // Adding the index gives each avatar a different last argument, so the portraits need not
    // share one star pattern.
    c.stars(14, hex(0xffffff, 0.7f), 300u + static_cast<uint32_t>(index));
    // This calls avatar, and through it cached, from inside a builder that cached is running, so
    // cached must allow such nesting. The numbers centre the face: the idle head at (-6, 18)
    // scaled by 1.45 is (-8.7, 26.1), and the shift of (8, -26) brings it almost to the origin.
    // The legs fall below the picture's edge.
    c.embed(avatar(index, 0), 8, -26, 1.45f);
    // frame drawn last, over the picture's edge
    c.outline({{-76, -60}, {-76, 60}, {-60, 76}, {60, 76}, {76, 60}, {76, -60}, {60, -76}, {-60, -76}}, 6,
              hex(0xbfe8ff));
    c.outline({{-70, -56}, {-70, 56}, {-56, 70}, {56, 70}, {70, 56}, {70, -56}, {56, -70}, {-56, -70}}, 2,
              alpha(acc, 0.9f));
    return c.finish();
  });
}

// Builds each avatar's clip on its first request. The clips sit in a static array that never
// changes size, so the returned reference stays valid for later callers.
const eng::AnimClip& avatarAttackClip(int index) {
  index = clampIndex(index, kAvatars);
  static eng::AnimClip clips[kAvatars];
  static std::once_flag once[kAvatars];
  // One flag per avatar: threads asking for the same clip wait until its frames are filled, while
  // other avatars' clips can be built independently.
  std::call_once(once[index], [&] {
    eng::AnimClip& a = clips[index];
    a.name = "attack";
    // Has to match the name set in avatarIdleClip, as the link between the two clips is this text.
    a.next = "idle";
    const float times[] = {0.05f, 0.06f, 0.08f};
    for (int f = 1; f <= 3; ++f) {
      eng::AnimFrame fr;
      fr.sprite = avatar(index, f);
      fr.duration = times[f - 1];
      // Moves the whole sprite back by 0.06, 0.04 and 0.02 units in turn, on top of the lean drawn
      // into the frames, so the feet slide a little too. The three frames last 0.19 s together.
      fr.offset = {-0.02f * static_cast<float>(4 - f), 0, 0};
      a.frames.push_back(fr);
    }
  });
  return clips[index];
}

// Breathing is done purely by offsets: all eight frames use the single idle sprite, so no extra
// art is drawn. It follows the same build-once scheme as the attack clip.
const eng::AnimClip& avatarIdleClip(int index) {
  index = clampIndex(index, kAvatars);
  static eng::AnimClip clips[kAvatars];
  static std::once_flag once[kAvatars];
  std::call_once(once[index], [&] {
    eng::AnimClip& a = clips[index];
    a.name = "idle";
    a.loop = true;
    // a slow breath: up two hundredths of a unit and back over 1.6 s
    const float bob[] = {0, 0.01f, 0.02f, 0.025f, 0.02f, 0.01f, 0, -0.005f};
    // Eight steps of 0.2 s make the 1.6 s cycle. The last one dips to -0.005, so the loop rises
    // gently into the 0 it starts from.
    for (float y : bob) {
      eng::AnimFrame fr;
      fr.sprite = avatar(index, 0);
      fr.duration = 0.2f;
      fr.offset = {0, y, 0};
      a.frames.push_back(fr);
    }
  });
  return clips[index];
}

// Clamping here is what keeps drawPet's table lookup in range. The key has the same form as the
// canvas name in buildPet, with pet and band both in it, so each level look is cached separately.
eng::Sprite pet(int index, int band) {
  index = clampIndex(index, kPets);
  band = clampIndex(band, kPetBands);
  return cached("pet/" + std::to_string(index) + "/" + std::to_string(band), [&] { return buildPet(index, band); });
}

}  // namespace art
