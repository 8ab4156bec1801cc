// Interface pictures: glassy panels, glossy buttons, tabs, bars, the icon set, the
// loading spinner and the ten relics.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"

namespace art {
using namespace kit;

namespace {

// Near-black outline colour shared by the icon and relic drawings. Shapes that overlap read as one
// set because their edges use this same ink, so changing it shifts the look of both groups at
// once.
const Color kInk = hex(0x0e0a1c);

// Three packed 0xRRGGBB values that the drawing code unpacks with hex(). The face fades from top
// to bottom, and rim is the dark edge around a button; barFill() uses top and bottom and ignores
// rim.
struct ButtonColours {
  uint32_t top, bottom, rim;
};
// Indexed directly by the style number, so the order of rows is part of the interface. Buttons and
// bar fills share the table: swapping two rows recolours both. The size 5 must match the limit
// given to clampIndex in button() and barFill().
constexpr ButtonColours kButtonColours[5] = {
    {0x6ad8ff, 0x1a6ae0, 0x0a2a70},  // blue
    {0x9aff6a, 0x1aa040, 0x0a4a1a},  // green
    {0xfff08a, 0xf0a010, 0x7a4a04},  // gold
    {0xff8a7a, 0xd0202a, 0x600a10},  // red
    {0xc8ccd8, 0x6a7088, 0x2a2e40},  // grey
};

// Paints a panel as a stack of rectangles from back to front, with the origin at the centre and y
// pointing up. The steps must stay in this order because later layers cover earlier ones. The
// canvas name repeats the cache key that panel() builds, so a change to one format belongs in both
// places.
eng::Sprite buildPanel(int w, int h, int style) {
  Canvas c("ui/panel/" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(style), w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The corner radius follows the shorter side until it reaches 22. A 300 x 80 panel gets 16,
  // while any panel at least 110 on both sides gets the full 22.
  const float rad = std::min(22.0f, std::min(fw, fh) * 0.2f);
  const Color border = style == kPanelGold ? hex(0xffd860) : style == kPanelDanger ? hex(0xff5a4a) : hex(0x62dcff);
  const Color bodyTop = style == kPanelDanger ? hex(0x3a1020, 0.94f) : hex(0x1a2250, 0.94f);
  const Color bodyBottom = style == kPanelDanger ? hex(0x14040a, 0.95f) : hex(0x070a20, 0.95f);
  // The frame is kept smaller than the canvas to leave room for the drop shadow, which sits lower
  // than the frame: its centre is at y -3 against 1 for the frame.
  const float bw = fw - 6, bh = fh - 8;
  c.rect(0, -3, bw, bh, hex(0x000000, 0.45f), rad);
  c.rectV(0, 1, bw, bh, tint(border, 0.4f), shade(border, 0.6f), rad);
  c.rect(0, 1, bw - 6, bh - 6, hex(0x05061a, 0.97f), rad - 2);
  // Inner layers use a smaller radius than the frame so the curves stay roughly parallel. The
  // floor of 2 matters on small panels: with a shorter side of 16, rad is 3.2 and rad - 4 would be
  // negative.
  c.rectV(0, 1, bw - 10, bh - 10, bodyTop, bodyBottom, std::max(2.0f, rad - 4));
  // glassy sheen over the upper part
  c.rectV(0, 1 + bh * 0.25f, bw - 16, bh * 0.42f, hex(0xffffff, 0.08f), hex(0xffffff, 0.0f), std::max(2.0f, rad - 6));
  c.rect(0, bh * 0.5f - 6, bw - 2 * rad - 10, 2, alpha(tint(border, 0.6f), 0.7f), 1);
  // Gold panels get a title band. Its height is 30% of the frame up to 56, so a panel 100 high has
  // bh 92 and a band of 27.6. The band is placed so its top edge, bh / 2 - 4, coincides with the
  // top of the body drawn above.
  if (style == kPanelGold) {
    const float hh = std::min(56.0f, bh * 0.3f);
    c.rectV(0, bh * 0.5f + 1 - hh * 0.5f - 5, bw - 10, hh, hex(0xffe890), hex(0xc88a18), std::max(2.0f, rad - 4));
    c.rect(0, bh * 0.5f + 1 - hh * 0.25f - 5, bw - 20, hh * 0.35f, hex(0xffffff, 0.3f), 6);
    // A thin dark line centred exactly on the lower edge of the band, at bh / 2 - 4 - hh,
    // separates it from the body. If the band's offset changes, this one must change with it.
    c.rect(0, bh * 0.5f + 1 - hh - 5, bw - 10, 3, hex(0x7a4a08), 1);
  }
  if (style == kPanelDanger) {
    // Slanted warning stripes along the bottom, 36 apart and starting 20 in from the left. With bw
    // 206 the centres are -83, -47, -11, 25 and 61, giving five; once bw is 40 or less the loop
    // draws none.
    for (float x = -bw * 0.5f + 20; x < bw * 0.5f - 20; x += 36)
      c.rect(x, -bh * 0.5f + 14, 16, 8, hex(0xff5a4a, 0.35f), 1, -30);
  }
  // corner studs
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2) {
      // The two sign loops visit the four corners, placing a stud 9 units in from both frame
      // edges. The extra 1 in y matches the frame's own centre, without which the studs would sit
      // low.
      const float x = static_cast<float>(sx) * (bw * 0.5f - 9), y = 1 + static_cast<float>(sy) * (bh * 0.5f - 9);
      c.glow(x, y, 10, alpha(border, 0.7f));
      c.circle(x, y, 3, tint(border, 0.6f));
    }
  return c.finish();
}

// Builds a glossy button from a shadow, a rim, a darker lower layer, the face and two highlights,
// in that order. Here style is used as a raw array index, so it must already be 0 to 4; button()
// runs it through clampIndex first.
eng::Sprite buildButton(int w, int h, int style) {
  Canvas c("ui/button/" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(style), w, h);
  const ButtonColours& k = kButtonColours[style];
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Corners take 32% of the height up to 26: a button 60 high gets 19.2, and the cap applies from
  // a height of about 81.
  const float rad = std::min(fh * 0.32f, 26.0f);
  const float bw = fw - 4, bh = fh - 6;
  c.rect(0, -3, bw, bh, hex(0x000000, 0.4f), rad);
  c.rect(0, 1, bw, bh, hex(k.rim), rad);
  // This darker layer sits lower than the face painted next. Its bottom edge is at -bh / 2 + 2 and
  // the face ends at -bh / 2 + 6.5, so 4.5 units stay visible as a lip that gives the button
  // thickness.
  c.rect(0, -1, bw - 4, bh - 6, shade(hex(k.bottom), 0.7f), rad - 2);
  c.rectV(0, 2, bw - 6, bh - 9, hex(k.top), hex(k.bottom), rad - 3);
  c.rectV(0, 2 + bh * 0.2f, bw - 16, bh * 0.36f, hex(0xffffff, 0.45f), hex(0xffffff, 0.08f), std::max(2.0f, rad - 6));
  c.circle(-bw * 0.5f + rad, 2 + bh * 0.22f, std::min(5.0f, bh * 0.1f), hex(0xffffff, 0.8f));
  return c.finish();
}

// --- icons, each drawn in a 96 x 96 box ---
using IconFn = std::function<void(Canvas&)>;

// The outlined disc goes down first, lowered by 12% of the radius, and the face is drawn over it
// at the true centre. The crescent left uncovered, about 3 units for a radius of 26, looks like
// the coin's edge.
void coin(Canvas& c, float x, float y, float r) {
  c.circleO(x, y - r * 0.12f, r, hex(0xd88a10), hex(0x9a5a04), kInk, 3);
  c.circleV(x, y, r, hex(0xfff07a), hex(0xf0a418));
  c.ring(x, y, r * 0.72f, r * 0.1f, hex(0xd08a10));
  c.rect(x, y, r * 0.22f, r * 0.8f, hex(0xd08a10), 2);
  c.ellipse(x - r * 0.4f, y + r * 0.45f, r * 0.25f, r * 0.12f, hex(0xffffff, 0.8f), 30);
}

// Draws a five-sided stone with a flat top and its point downwards. The two pale facets reuse
// corners of the outline and meet along the line y + 0.2r, so moving a corner of g means moving
// the matching facet corner too.
void gem(Canvas& c, float x, float y, float r, Color a, Color b) {
  const Points g{{x, y - r}, {x + r, y + r * 0.2f}, {x + r * 0.55f, y + r * 0.7f}, {x - r * 0.55f, y + r * 0.7f},
                 {x - r, y + r * 0.2f}};
  c.polyO(g, tint(a, 0.3f), b, kInk, 3);
  c.poly({{x - r * 0.55f, y + r * 0.7f}, {x + r * 0.55f, y + r * 0.7f}, {x + r * 0.3f, y + r * 0.2f}, {x - r * 0.3f, y + r * 0.2f}},
         hex(0xffffff, 0.45f));
  c.poly({{x, y - r}, {x - r * 0.3f, y + r * 0.2f}, {x + r * 0.3f, y + r * 0.2f}}, hex(0xffffff, 0.2f));
}

// The parts are laid out upright around the local origin, then xform scales, turns and moves them
// together. At scale 1 the sword runs from -37 at the pommel to 38 at the tip. Outline widths are
// not multiplied by s, so small copies keep readable edges.
void sword(Canvas& c, float x, float y, float s, float rot) {
  c.polyO(xform({{-5, -8}, {-5, 30}, {0, 38}, {5, 30}, {5, -8}}, s, s, rot, x, y), hex(0xffffff), hex(0x9aa8c0), kInk, 2.5f);
  c.polyO(xform({{-16, -8}, {16, -8}, {16, -14}, {-16, -14}}, s, s, rot, x, y), hex(0xffd84a), hex(0xb07a10), kInk, 2.5f);
  c.polyO(xform({{-3, -14}, {3, -14}, {3, -30}, {-3, -30}}, s, s, rot, x, y), hex(0x8a5a3a), hex(0x4a2a1a), kInk, 2.5f);
  // The pommel is a circle, not a polygon, so its centre goes through xform as a list of one
  // point. This keeps it attached to the grip at any rotation; its radius is scaled separately.
  const Points p = xform({{0, -33}}, s, s, rot, x, y);
  c.circleO(p[0].x, p[0].y, 4 * s, hex(0xffd84a), hex(0xb07a10), kInk, 2);
}

void upArrow(Canvas& c, float x, float y, float s, Color col) {
  c.polyO(xform({{0, 14}, {12, 0}, {5, 0}, {5, -12}, {-5, -12}, {-5, 0}, {-12, 0}}, s, s, 0, x, y), tint(col, 0.4f), col,
          kInk, 2.5f);
}

// The ink silhouette is completed before any colour is added. The coloured parts then repeat the
// same centres with radii 3 smaller, leaving one outline around the whole cloud. Outlining the
// puffs one by one would leave ink lines across the inside.
void cloud(Canvas& c, float x, float y, Color a, Color b) {
  c.circle(x - 18, y - 4, 17, kInk);
  c.circle(x + 2, y + 8, 22, kInk);
  c.circle(x + 22, y - 4, 16, kInk);
  c.rect(x + 2, y - 12, 60, 24, kInk, 12);
  c.circleV(x - 18, y - 4, 14, a, b);
  c.circleV(x + 2, y + 8, 19, a, b);
  c.circleV(x + 22, y - 4, 13, a, b);
  c.rectV(x + 2, y - 12, 54, 18, mix(a, b, 0.6f), b, 9);
}

void note(Canvas& c, float x, float y, Color col) {
  c.ellipseO(x - 10, y - 16, 11, 8, tint(col, 0.3f), col, kInk, 3, 20);
  c.ellipseO(x + 18, y - 10, 11, 8, tint(col, 0.3f), col, kInk, 3, 20);
  // Both stems and the beam are one concave polygon, so the outline follows the joined shape with
  // no seams. The heads are drawn first and the stems overlap them.
  c.polyO({{x - 2, y - 14}, {x - 2, y + 22}, {x + 26, y + 28}, {x + 26, y - 8}, {x + 22, y - 8}, {x + 22, y + 18},
           {x + 2, y + 13}, {x + 2, y - 14}},
          tint(col, 0.3f), col, kInk, 2.5f);
}

void checkMark(Canvas& c, float x, float y, float s) {
  c.polyO(xform({{-22, 2}, {-8, -14}, {24, 18}, {16, 26}, {-8, 2}, {-14, 10}}, s, s, 0, x, y), hex(0xb0ff7a), hex(0x20b040),
          kInk, 3);
}

// The teeth are a nine-pointed star with shallow notches, 78% of the outer radius. The dark hub is
// drawn over it as a disc, so it is painted on and not a transparent hole.
void gear(Canvas& c, float x, float y, float r, Color a, Color b) {
  c.polyO(star(x, y, r, r * 0.78f, 9, 0), a, b, kInk, 3);
  c.circle(x, y, r * 0.42f, kInk);
  c.circleV(x, y, r * 0.3f, hex(0x2a2e48), hex(0x101220));
}

const std::map<std::string, IconFn, std::less<>>& iconTable() {
  static const std::map<std::string, IconFn, std::less<>> table = {
      {"gold", [](Canvas& c) { coin(c, 6, -6, 26); coin(c, -10, 10, 26); }},
      {"stone", [](Canvas& c) { c.glow(0, 0, 40, hex(0x5ad0ff, 0.5f)); gem(c, 0, 2, 34, hex(0x6ae0ff), hex(0x1a5ad0)); }},
      {"skin",
       [](Canvas& c) {
         const Points hide{{-30, 30}, {-14, 26}, {0, 34}, {14, 26}, {30, 30}, {26, 8}, {34, -10}, {22, -26},
                           {8, -22}, {0, -34}, {-8, -22}, {-22, -26}, {-34, -10}, {-26, 8}};
         c.polyO(hide, hex(0xe0a060), hex(0x8a4a1a), kInk, 3);
         c.outline(xform(hide, 0.72f, 0.72f, 0, 0, 0), 2.5f, hex(0xfff0d0, 0.7f));
         c.ellipse(-8, 8, 10, 6, hex(0xffffff, 0.3f), 20);
       }},
      {"attack", [](Canvas& c) { sword(c, 0, 2, 1.15f, -35); }},
      {"crit",
       [](Canvas& c) {
         c.glow(0, 0, 44, hex(0xff4a20, 0.6f));
         c.polyO(star(0, 0, 40, 18, 8, 10), hex(0xffe060), hex(0xff4a10), kInk, 3);
         c.poly(star(0, 0, 18, 8, 8, 10), hex(0xfffbe0));
       }},
      {"critchance",
       [](Canvas& c) {
         c.circleO(0, 0, 34, hex(0xffffff), hex(0xd0d8e8), kInk, 3);
         c.ring(0, 0, 26, 6, hex(0xff3a3a));
         c.ring(0, 0, 12, 6, hex(0xff3a3a));
         c.circle(0, 0, 4, hex(0xff3a3a));
         c.line({{0, 40}, {0, 22}}, 4, kInk);
         c.line({{0, -40}, {0, -22}}, 4, kInk);
         c.line({{40, 0}, {22, 0}}, 4, kInk);
         c.line({{-40, 0}, {-22, 0}}, 4, kInk);
       }},
      {"dimension",
       [](Canvas& c) {
         c.glow(0, 0, 44, hex(0xb04aff, 0.6f));
         for (int i = 0; i < 3; ++i) {
           Points sp;
           for (int k = 0; k <= 30; ++k) {
             const float t = static_cast<float>(k) / 30.0f;
             const float a = t * 4.5f + static_cast<float>(i) * 2.09f;
             sp.push_back({(4 + 32 * t) * std::cos(a), (4 + 32 * t) * std::sin(a)});
           }
           c.line(sp, 8, kInk);
           c.line(sp, 5, i == 0 ? hex(0xe08aff) : i == 1 ? hex(0x6ad8ff) : hex(0xff7ad0));
         }
         c.circle(0, 0, 7, hex(0xffffff));
       }},
      {"boss",
       [](Canvas& c) {
         c.polyO({{-22, 16}, {-40, 40}, {-12, 28}}, hex(0xf0e8d8), hex(0xa09078), kInk, 3);
         c.polyO({{22, 16}, {40, 40}, {12, 28}}, hex(0xf0e8d8), hex(0xa09078), kInk, 3);
         c.rectO(0, -20, 36, 20, hex(0xf4ecdc), hex(0xc0b498), kInk, 3, 6);
         c.circleO(0, 4, 30, hex(0xfffaf0), hex(0xc8bca0), kInk, 3);
         c.ellipse(-12, 2, 8, 9, hex(0x1a0a10));
         c.ellipse(12, 2, 8, 9, hex(0x1a0a10));
         c.glow(-12, 2, 8, hex(0xff3a20, 0.9f));
         c.glow(12, 2, 8, hex(0xff3a20, 0.9f));
         c.poly({{0, -8}, {-4, -14}, {4, -14}}, hex(0x1a0a10));
         for (int i = -1; i <= 1; ++i) c.line({{8.0f * i, -18}, {8.0f * i, -28}}, 2.5f, hex(0x1a0a10));
       }},
      {"dungeon",
       [](Canvas& c) {
         c.rectO(0, -6, 72, 70, hex(0x8a8aa0), hex(0x4a4a60), kInk, 3, 6);
         c.circle(0, 8, 27, kInk);
         c.rect(0, -14, 54, 44, kInk);
         c.circleR(0, 8, 23, hex(0x8a4aff), hex(0x2a0a6a));
         c.rectV(0, -14, 46, 40, hex(0x6a2ae0), hex(0x2a0a6a));
         c.glow(0, -4, 26, hex(0xc08aff, 0.7f));
         for (int i = 0; i < 4; ++i) c.rect(-36 + 24.0f * i, 30, 14, 10, hex(0x6a6a80), 2);
       }},
      {"wardrobe",
       [](Canvas& c) {
         c.line({{0, 22}, {0, 34}, {8, 38}}, 4, kInk);
         c.polyO({{-34, 8}, {0, 24}, {34, 8}}, hex(0xffffff), hex(0xc0c8d8), kInk, 3);
         c.polyO({{-30, 14}, {-38, -6}, {-24, -10}, {-22, -34}, {22, -34}, {24, -10}, {38, -6}, {30, 14}, {10, 20},
                  {0, 12}, {-10, 20}},
                 hex(0x6ac8ff), hex(0x2a6ae0), kInk, 3);
         c.polyO(star(0, -10, 9, 4, 5), hex(0xffe060), hex(0xffa020), kInk, 1.5f);
       }},
      {"settings", [](Canvas& c) { gear(c, 0, 0, 38, hex(0xd8e0f0), hex(0x6a7490)); }},
      {"achievement",
       [](Canvas& c) {
         c.polyO({{-26, 30}, {26, 30}, {20, 0}, {8, -8}, {-8, -8}, {-20, 0}}, hex(0xfff07a), hex(0xe09a10), kInk, 3);
         c.line(arc(-26, 16, 12, 90, 270, 10), 5, kInk);
         c.line(arc(26, 16, 12, -90, 90, 10), 5, kInk);
         c.rectO(0, -16, 10, 14, hex(0xffd84a), hex(0xb07a10), kInk, 2);
         c.rectO(0, -30, 34, 10, hex(0xffd84a), hex(0xb07a10), kInk, 2.5f, 3);
         c.poly(star(0, 14, 10, 4.5f, 5), hex(0xffffff, 0.9f));
       }},
      {"aura",
       [](Canvas& c) {
         c.circleO(0, -4, 22, hex(0x7ad8ff), hex(0x1a5ad0), kInk, 3);
         c.ring(0, -4, 34, 8, hex(0xc070ff, 0.5f)).blend = eng::Blend::Add;
         c.ring(0, -4, 34, 3, hex(0xf0d0ff));
         c.poly(star(28, 26, 10, 3, 4), hex(0xffffff));
         c.poly(star(-30, -28, 7, 2.5f, 4), hex(0xffffff));
       }},
      {"ad",
       [](Canvas& c) {
         c.rectO(0, 2, 76, 56, hex(0x3a3e58), hex(0x1a1c2c), kInk, 3, 10);
         c.rectV(0, 2, 64, 44, hex(0x6ad8ff), hex(0x2a6ae0), 6);
         c.polyO({{-10, 16}, {-10, -12}, {16, 2}}, hex(0xffffff), hex(0xe0e8f0), kInk, 2);
         c.rect(0, -32, 30, 6, kInk, 3);
       }},
      {"close",
       [](Canvas& c) {
         c.circleO(0, 0, 34, hex(0xff8a7a), hex(0xd0202a), kInk, 3);
         c.rect(0, 0, 44, 12, hex(0xffffff), 6, 45);
         c.rect(0, 0, 44, 12, hex(0xffffff), 6, -45);
       }},
      {"back",
       [](Canvas& c) {
         c.circleO(0, 0, 34, hex(0x6ad8ff), hex(0x1a6ae0), kInk, 3);
         c.polyO({{-22, 0}, {0, 20}, {0, 8}, {20, 8}, {20, -8}, {0, -8}, {0, -20}}, hex(0xffffff), hex(0xd8e4f0), kInk, 2);
       }},
      {"music_on", [](Canvas& c) { note(c, -6, 0, hex(0x6ad8ff)); }},
      {"music_off",
       [](Canvas& c) {
         note(c, -6, 0, hex(0x8a90a8));
         c.line({{-34, -34}, {34, 34}}, 10, kInk);
         c.line({{-34, -34}, {34, 34}}, 6, hex(0xff4a4a));
       }},
      {"leaderboard",
       [](Canvas& c) {
         c.rectO(-24, -18, 22, 28, hex(0xd8e0f0), hex(0x8a94b0), kInk, 3, 3);
         c.rectO(0, -10, 22, 44, hex(0xfff07a), hex(0xe09a10), kInk, 3, 3);
         c.rectO(24, -22, 22, 20, hex(0xf0b080), hex(0xb06a30), kInk, 3, 3);
         c.polyO(star(0, 26, 12, 5, 5), hex(0xfff6c0), hex(0xffc020), kInk, 2);
       }},
      {"cloud_save",
       [](Canvas& c) {
         cloud(c, -2, 4, hex(0xffffff), hex(0xa8c8f0));
         upArrow(c, 0, -6, 1.2f, hex(0x2ab0ff));
       }},
      {"cloud_load",
       [](Canvas& c) {
         cloud(c, -2, 4, hex(0xffffff), hex(0xa8c8f0));
         c.polyO(xform({{0, 14}, {12, 0}, {5, 0}, {5, -12}, {-5, -12}, {-5, 0}, {-12, 0}}, 1.2f, -1.2f, 0, 0, -2),
                 hex(0x9aff6a), hex(0x20b040), kInk, 2.5f);
       }},
      {"story",
       [](Canvas& c) {
         c.polyO({{0, -26}, {-38, -20}, {-38, 28}, {0, 22}}, hex(0xfff6e0), hex(0xe0d0b0), kInk, 3);
         c.polyO({{0, -26}, {38, -20}, {38, 28}, {0, 22}}, hex(0xfff6e0), hex(0xe0d0b0), kInk, 3);
         for (int i = 0; i < 4; ++i) {
           const float y = 14 - 10.0f * i;
           c.line({{-30, y}, {-8, y - 2}}, 2.5f, hex(0xa08a6a));
           c.line({{8, y - 2}, {30, y}}, 2.5f, hex(0xa08a6a));
         }
         c.polyO({{16, 24}, {16, 40}, {21, 35}, {26, 40}, {26, 24}}, hex(0xff5a5a), hex(0xb02a2a), kInk, 1.5f);
       }},
      {"lock",
       [](Canvas& c) {
         c.line(arc(0, 8, 18, 0, 180, 16), 14, kInk);
         c.line(arc(0, 8, 18, 0, 180, 16), 8, hex(0xc0c8d8));
         c.rectO(0, -14, 54, 40, hex(0xffd84a), hex(0xc08a18), kInk, 3, 8);
         c.circle(0, -10, 6, kInk);
         c.rect(0, -20, 5, 12, kInk, 2);
       }},
      {"check",
       [](Canvas& c) {
         checkMark(c, 0, -2, 1.25f);
       }},
      {"help",
       [](Canvas& c) {
         c.circleO(0, 0, 36, hex(0x8ad8ff), hex(0x2a6ad8), kInk, 3);
         // the question mark: a hook from the upper left round to the stem, and its dot
         Points hook;
         for (int i = 0; i <= 12; ++i) {
           const float a = (160.0f - 250.0f * static_cast<float>(i) / 12.0f) * 3.14159265f / 180.0f;
           hook.push_back({12.0f * std::cos(a), 10 + 12.0f * std::sin(a)});
         }
         hook.push_back({0, -6});
         c.line(hook, 8, hex(0xffffff));
         c.circle(0, -20, 5, hex(0xffffff));
       }},
      {"buff1",
       [](Canvas& c) {
         c.circleO(0, 0, 36, hex(0x6ad8ff), hex(0x1a5ad0), kInk, 3);
         // a pointing finger tapping, with a pierce arrow through a ring
         c.ring(10, 14, 14, 4, hex(0xffffff));
         c.polyO({{-28, -4}, {30, 30}, {26, 36}, {36, 34}, {36, 24}, {32, 26}, {-26, -10}}, hex(0xfff6c0), hex(0xffc020),
                 kInk, 2);
         c.polyO({{-22, -32}, {-22, -6}, {-14, -6}, {-14, -18}, {-4, -18}, {-4, -32}}, hex(0xffe0c0), hex(0xe0a878), kInk,
                 2);
       }},
      {"buff2",
       [](Canvas& c) {
         c.circleO(0, 0, 36, hex(0xff8a7a), hex(0xc0202a), kInk, 3);
         sword(c, -4, 0, 0.85f, -35);
         upArrow(c, 22, -14, 0.9f, hex(0x9aff6a));
       }},
      {"buff3",
       [](Canvas& c) {
         c.circleO(0, 0, 36, hex(0xfff07a), hex(0xe08a10), kInk, 3);
         coin(c, -4, 2, 18);
         upArrow(c, 22, -14, 0.9f, hex(0x9aff6a));
       }},
      {"home",
       [](Canvas& c) {
         c.polyO({{-38, 4}, {0, 36}, {38, 4}, {28, 4}, {28, -32}, {-28, -32}, {-28, 4}}, hex(0xffffff), hex(0xc8d0e0), kInk,
                 3);
         c.polyO({{-42, 2}, {0, 38}, {42, 2}, {36, -4}, {0, 26}, {-36, -4}}, hex(0xff6a5a), hex(0xc02a2a), kInk, 2.5f);
         c.rectO(0, -18, 18, 28, hex(0x8a5a3a), hex(0x4a2a1a), kInk, 2, 3);
       }},
      {"pet",
       [](Canvas& c) {
         c.ellipseO(0, -10, 20, 16, hex(0xffb0d0), hex(0xe05a98), kInk, 3);
         c.circleO(-24, 10, 9, hex(0xffb0d0), hex(0xe05a98), kInk, 3);
         c.circleO(-9, 24, 9, hex(0xffb0d0), hex(0xe05a98), kInk, 3);
         c.circleO(9, 24, 9, hex(0xffb0d0), hex(0xe05a98), kInk, 3);
         c.circleO(24, 10, 9, hex(0xffb0d0), hex(0xe05a98), kInk, 3);
       }},
  };
  return table;
}

// Draws the fire button's picture, laid out for a 200 x 200 canvas and not the 96 x 96 of the
// table icons. The flame comes last so that it covers the middle of the crosshair.
void drawFire(Canvas& c) {
  c.glow(0, 0, 100, hex(0xff5a20, 0.45f));
  c.circle(0, -5, 90, hex(0x000000, 0.4f));
  c.circle(0, 0, 90, hex(0x5a0a0a));
  c.circleV(0, 2, 84, hex(0xff9a5a), hex(0xc0100a));
  c.ring(0, 2, 84, 5, hex(0xffd0a0, 0.8f));
  c.ellipseV(0, 40, 60, 30, hex(0xffffff, 0.5f), hex(0xffffff, 0.0f));
  // crosshair and flame
  c.ring(0, 0, 56, 5, hex(0xffffff, 0.85f));
  for (int i = 0; i < 4; ++i) c.rect(0, 0, 8, 30, hex(0xffffff, 0.85f), 3, 90.0f * i);
  // Four ticks cross the white ring. The extra 90 degrees lays their long side along the radius:
  // for i = 0 the centre is (64, 0) and the tick spans x 51 to 77, starting inside the ring's
  // radius of 56.
  for (int i = 0; i < 4; ++i) {
    const float a = (90.0f * i) * kPi / 180.0f;
    c.rect(64 * std::cos(a), 64 * std::sin(a), 8, 26, hex(0xffffff, 0.9f), 3, 90.0f * i + 90.0f);
  }
  c.polyO(flame(0, -24, 54, 74, 90, 6), hex(0xffe060), hex(0xff5a10), hex(0x5a0a0a), 3);
  c.poly(flame(0, -20, 28, 44, 90, 3), hex(0xfffbe0));
}

// Fallback picture, a question mark built from an arc, a short tail and a dot. The arc's end at
// -60 degrees is about (6, -0.4), which is why the tail starts at (6, 0); moving one without the
// other opens a gap.
void drawUnknown(Canvas& c) {
  c.circleO(0, 0, 34, hex(0xc8ccd8), hex(0x6a7088), kInk, 3);
  c.line(arc(0, 10, 12, -60, 180, 14), 8, kInk);
  c.line({{6, 0}, {0, -6}, {0, -12}}, 8, kInk);
  c.circle(0, -24, 5, kInk);
}

// --- relics ---
eng::Sprite buildRelic(int i) {
  Canvas c("relic/" + std::to_string(i), 96, 96);
  static const uint32_t hues[kRelics] = {0xffc040, 0x6ad8ff, 0xffd84a, 0x8a9ab0, 0xff5a8a,
                                         0xffd84a, 0x7affd8, 0xb06aff, 0xe0f0ff, 0xff3a6a};
  const Color h = hex(hues[i]);
  // The seed depends on the index alone, 34 for relic 3, so the irregular rune stone is not
  // reshaped from one build to the next. The other cases do not draw from it.
  Rng rng(31u + static_cast<uint64_t>(i));
  c.glow(0, 0, 46, alpha(h, 0.45f));
  switch (i) {
    case 0:  // ancient coin with a star
      c.circleO(0, 0, 32, hex(0xffe07a), hex(0xb07a10), kInk, 3);
      c.ring(0, 0, 25, 3, hex(0xa06a10));
      c.polyO(star(0, 0, 16, 7, 5), hex(0xfff6c0), hex(0xe0a020), kInk, 1.5f);
      break;
    case 1:  // crystal orb on a stand
      c.polyO({{-20, -34}, {20, -34}, {12, -20}, {-12, -20}}, hex(0xc8a070), hex(0x6a4a20), kInk, 2.5f);
      c.circleO(0, 4, 26, hex(0xe0faff), hex(0x3a8ae0), kInk, 3);
      c.glow(0, 4, 18, hex(0xffffff, 0.7f));
      c.ellipse(-10, 14, 8, 5, hex(0xffffff, 0.8f), 30);
      break;
    case 2:  // chalice
      c.polyO({{-26, 30}, {26, 30}, {16, 4}, {4, -4}, {4, -20}, {18, -30}, {-18, -30}, {-4, -20}, {-4, -4}, {-16, 4}},
              hex(0xfff07a), hex(0xc08a18), kInk, 3);
      c.circle(0, 12, 5, hex(0xff3a5a));
      break;
    case 3:  // rune stone
      c.polyO(blob(0, 0, 32, 0.12f, 10, rng), hex(0xb0bccc), hex(0x4a5468), kInk, 3);
      {
        // The carved strokes are switched to additive blending so they shine on the stone. Each
        // reference is used before another shape is added, which avoids relying on it staying
        // valid while the canvas grows.
        Shape& r1 = c.line({{-10, 18}, {0, -18}, {10, 18}}, 4, hex(0x6ae0ff));
        r1.blend = eng::Blend::Add;
        Shape& r2 = c.line({{-12, 2}, {12, 2}}, 4, hex(0x6ae0ff));
        r2.blend = eng::Blend::Add;
      }
      break;
    case 4:  // heart amulet
      c.line(arc(0, 10, 26, 20, 160, 14), 3, hex(0xffd84a));
      c.polyO({{0, -30}, {-26, -2}, {-22, 14}, {-10, 18}, {0, 8}, {10, 18}, {22, 14}, {26, -2}}, hex(0xff8ab0), hex(0xd02a5a),
              kInk, 3);
      c.ellipse(-10, 6, 5, 3, hex(0xffffff, 0.8f), 30);
      break;
    case 5:  // crown
      c.polyO({{-32, -20}, {-36, 22}, {-16, 4}, {0, 30}, {16, 4}, {36, 22}, {32, -20}}, hex(0xfff07a), hex(0xc08a18), kInk,
              3);
      c.circle(0, -6, 6, hex(0xff3a5a));
      c.circle(-18, -10, 4, hex(0x3ad0ff));
      c.circle(18, -10, 4, hex(0x3ad0ff));
      break;
    case 6:  // star compass
      c.circleO(0, 0, 30, hex(0x2a3a5a), hex(0x101828), kInk, 3);
      c.ring(0, 0, 26, 2, h);
      c.polyO(star(0, 0, 26, 6, 4), hex(0xffffff), h, kInk, 1.5f);
      break;
    case 7:  // dragon egg
      c.ellipseO(0, -2, 24, 32, hex(0xd8a0ff), hex(0x5a1aa0), kInk, 3);
      // Five spots step 5 to the right while k % 3 cycles the height: (-10, 10), (-5, 1), (0, -8),
      // (5, 10), (10, 1). They stay in front of the shell because it is drawn first.
      for (int k = 0; k < 5; ++k) c.circle(-10.0f + 5.0f * k, 10.0f - 9.0f * (k % 3), 4, hex(0xf0d0ff, 0.7f));
      c.line({{-22, -8}, {-8, 0}, {0, -10}, {10, -2}, {22, -10}}, 3, hex(0xfff6c0));
      break;
    case 8:  // sacred sword
      sword(c, 0, 0, 1.0f, -35);
      c.glow(0, 0, 30, hex(0xe0f0ff, 0.5f));
      break;
    // Index 9 lands here. A new relic needs its own case above as well as a hue, otherwise it
    // would be drawn as this one.
    default:  // cosmic heart
      c.glow(0, 0, 40, hex(0xff60c0, 0.6f));
      c.polyO(star(0, 0, 34, 14, 8), hex(0xffb0e0), hex(0xb02a8a), kInk, 3);
      c.circleR(0, 0, 14, hex(0xffffff), hex(0xff3a6a));
      break;
  }
  return c.finish();
}

}  // namespace

// Sizes and style are limited before the key is formed, so requests that end up identical share a
// key: widths 5000 and 2048 both give "ui/panel/2048x100/0" at height 100 and style 0. The lambda
// holds references to the parameters and must not outlive this call.
eng::Sprite panel(int w, int h, int style) {
  w = std::clamp(w, 16, 2048);
  h = std::clamp(h, 16, 2048);
  style = clampIndex(style, 3);
  return cached("ui/panel/" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(style),
                [&] { return buildPanel(w, h, style); });
}

// Works like panel() with five styles. The clampIndex step also protects the table lookup in
// buildButton(), so it has to stay ahead of the call.
eng::Sprite button(int w, int h, int style) {
  w = std::clamp(w, 16, 2048);
  h = std::clamp(h, 16, 2048);
  style = clampIndex(style, 5);
  return cached("ui/button/" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(style),
                [&] { return buildButton(w, h, style); });
}

// Tabs have one fixed size, so the selected flag alone decides the key. If another input starts to
// affect the drawing, it must go into the key too, or different tabs would share one picture.
eng::Sprite tab(bool selected) {
  const std::string key = selected ? "ui/tab/on" : "ui/tab/off";
  return cached(key, [&] {
    Canvas c(key, 220, 72);
    const Color top = selected ? hex(0x8ae8ff) : hex(0x4a5470), bottom = selected ? hex(0x1a7ae0) : hex(0x20263a);
    c.rect(0, -2, 214, 66, hex(0x000000, 0.4f), 18);
    c.rect(0, 1, 214, 66, selected ? hex(0xd8f8ff) : hex(0x6a7490), 18);
    c.rectV(0, 1, 206, 58, top, bottom, 15);
    c.rectV(0, 14, 190, 22, hex(0xffffff, selected ? 0.4f : 0.15f), hex(0xffffff, 0.0f), 10);
    if (selected) c.rect(0, -26, 120, 4, hex(0xffffff, 0.9f), 2);
    return c.finish();
  });
}

// Draws the empty trough of a bar. A radius of half the height makes the ends semicircular, and
// the inner layer is 2 units smaller on each side to leave a dark rim.
eng::Sprite barBack(int w, int h) {
  w = std::clamp(w, 16, 2048);
  h = std::clamp(h, 8, 512);
  const std::string key = "ui/bar/back/" + std::to_string(w) + "x" + std::to_string(h);
  return cached(key, [&] {
    Canvas c(key, w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.rect(0, 0, fw, fh, hex(0x0a0c1e), fh * 0.5f);
    c.rectV(0, -1, fw - 4, fh - 4, hex(0x05060f), hex(0x1a1e38), (fh - 4) * 0.5f);
    return c.finish();
  });
}

// Draws the coloured part at full length. At equal w and h it has the same inset as the trough's
// inner layer, so the two line up when placed on the same centre.
eng::Sprite barFill(int w, int h, int style) {
  w = std::clamp(w, 16, 2048);
  h = std::clamp(h, 8, 512);
  style = clampIndex(style, 5);
  const std::string key = "ui/bar/fill/" + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(style);
  return cached(key, [&] {
    Canvas c(key, w, h);
    const ButtonColours& k = kButtonColours[style];
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.rectV(0, 0, fw - 4, fh - 4, hex(k.top), hex(k.bottom), (fh - 4) * 0.5f);
    // The shine is shortened by one bar height to keep it off the rounded ends: on a 200 x 20 bar
    // it is 180 wide, 3.6 high and centred 3 above the middle.
    c.rect(0, fh * 0.15f, fw - fh, std::max(2.0f, fh * 0.18f), hex(0xffffff, 0.45f), fh * 0.1f);
    return c.finish();
  });
}

// "fire" is tested by name because it has no table entry. The fallback name "unknown" gives false.
bool hasIcon(std::string_view name) noexcept { return name == "fire" || iconTable().count(name) > 0; }

// Built once on first use: "fire" first, then the table's names in the map's sorted order. Adding
// "fire" to the table as well would list it twice.
const std::vector<std::string>& iconNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    v.push_back("fire");
    for (const auto& [n, fn] : iconTable()) v.push_back(n);
    return v;
  }();
  return names;
}

// The name is settled before the key is made, so unrecognised names share the single key
// "icon/unknown". That name must stay out of the table, since the failed lookup below is what
// leads to drawUnknown().
eng::Sprite icon(std::string_view name) {
  const std::string n = hasIcon(name) ? std::string(name) : std::string("unknown");
  const std::string key = "icon/" + n;
  return cached(key, [&] {
    if (n == "fire") {
      Canvas c(key, 200, 200);
      drawFire(c);
      return c.finish();
    }
    Canvas c(key, 96, 96);
    auto it = iconTable().find(n);
    if (it != iconTable().end())
      it->second(c);
    else
      drawUnknown(c);
    return c.finish();
  });
}

// One still picture of ten dots, 36 degrees apart, running clockwise from the top and shrinking as
// they fade. The factor k falls from 1 to 0.28; for i = 3 the angle is -18 degrees and k is 0.76,
// giving a dot radius of 6.08.
eng::Sprite loadingSpinner() {
  return cached("ui/spinner", [] {
    Canvas c("ui/spinner", 120, 120);
    for (int i = 0; i < 10; ++i) {
      const float a = (90.0f - 36.0f * i) * kPi / 180.0f;
      const float k = 1.0f - 0.08f * i;
      c.glow(42 * std::cos(a), 42 * std::sin(a), 14 * k, hex(0x6ad8ff, 0.6f * k));
      c.circle(42 * std::cos(a), 42 * std::sin(a), 8 * k, hex(0xe0f8ff, k));
    }
    return c.finish();
  });
}

// The index is limited before it is used, so the key and the drawing agree. The key must match the
// canvas name in buildRelic().
eng::Sprite relic(int index) {
  index = clampIndex(index, kRelics);
  return cached("relic/" + std::to_string(index), [&] { return buildRelic(index); });
}

}  // namespace art
