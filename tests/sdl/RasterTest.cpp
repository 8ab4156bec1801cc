// The sprite painter: shapes land where their description puts them, with soft
// edges, exact polygon coverage, gradients, blend modes and repeatable details.
#ifdef PI_HAVE_SDL
#include "sdl/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

namespace {

using eng::Blend;
using eng::Color;
using eng::Shape;
using eng::ShapeKind;
using eng::SpriteDesc;

// Every description gets the same key, yet several tests expect different shapes to give different
// pictures, so painting has to depend on the shapes and not on the key. Sizes go through
// unchecked, which lets a test ask for 0 or -5.
SpriteDesc desc(int w, int h, std::vector<Shape> shapes) {
  SpriteDesc d;
  d.key = "test";
  d.width = w;
  d.height = h;
  d.shapes = std::move(shapes);
  return d;
}

// Both ends of a gradient get the same colour, so the circle stays flat until a test changes
// fill2. Several tests also use this to fill in the common fields and then change the kind.
Shape circle(float x, float y, float r, Color c) {
  Shape s;
  s.kind = ShapeKind::Circle;
  s.x = x;
  s.y = y;
  s.r = r;
  s.fill = c;
  s.fill2 = c;
  return s;
}

// Unlike circle(), this leaves fill2 at the default, as the polygon tests use no gradient.
Shape polygon(std::vector<eng::Vec2> pts, Color c) {
  Shape s;
  s.kind = ShapeKind::Polygon;
  s.points = std::move(pts);
  s.fill = c;
  return s;
}

// Sprite-space point (origin at the centre, y up) to the pixel whose centre it is.
std::array<uint8_t, 4> at(const front::Pixmap& p, float sx, float sy) {
  // In a 24 x 24 sprite, (6.5, -6.5) gives floor(18.5) = 18 both ways, the pixel whose centre is
  // 18.5. The y term is subtracted because rows count downwards. A plain cast would pull -0.5 into
  // column 0, while floor keeps it outside.
  const int ix = static_cast<int>(std::floor(sx + static_cast<float>(p.width) * 0.5f));
  const int iy = static_cast<int>(std::floor(static_cast<float>(p.height) * 0.5f - sy));
  return p.at(ix, iy);
}

// Alpha is the fourth byte of each pixel, hence the start at 3. An opaque shape's half-covered
// pixel adds about 0.5, so the sum is the painted area in pixels. Rounding to bytes is why callers
// allow a small tolerance.
double alphaSum(const front::Pixmap& p) {
  double sum = 0;
  for (size_t i = 3; i < p.rgba.size(); i += 4) sum += p.rgba[i] / 255.0;
  return sum;
}

// Full alpha makes a pixel's alpha equal to its coverage, which the area checks depend on.
const Color kRed{1, 0, 0, 1};

TEST(Raster, RedCircleIsSolidInsideEmptyOutsideAndSoftAtItsEdge) {
  const front::Pixmap p = front::paintSprite(desc(32, 32, {circle(0, 0, 9.5f, kRed)}));
  ASSERT_EQ(p.width, 32);
  ASSERT_EQ(p.height, 32);
  const auto centre = p.at(16, 16);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[2], 0);
  EXPECT_EQ(centre[3], 255);
  EXPECT_EQ(p.at(1, 1)[3], 0);   // corner
  EXPECT_EQ(p.at(16, 1)[3], 0);  // above the top edge
  // pixel (25, 16) has its centre 9.51 px from the circle's: half covered
  const auto edge = p.at(25, 16);
  // Half coverage would be about 127. The range leaves room for the exact shape of the soft edge
  // but rules out a hard one, which would give 0 or 255.
  EXPECT_GT(edge[3], 90);
  EXPECT_LT(edge[3], 165);
  // a soft edge keeps the colour and lowers only the alpha
  EXPECT_EQ(edge[0], 255);
  // the area painted is the circle's area
  EXPECT_NEAR(alphaSum(p), 3.14159 * 9.5 * 9.5, 3.0);
}

TEST(Raster, PolygonCoverageIsTheExactAreaWhateverTheWinding) {
  const std::vector<eng::Vec2> square{{-5.25f, -5.25f}, {5.25f, -5.25f}, {5.25f, 5.25f}, {-5.25f, 5.25f}};
  // Walking the corners backwards flips the sign of the enclosed area. The pictures must still
  // match byte for byte, so the sign may not reach the alpha.
  std::vector<eng::Vec2> reversed(square.rbegin(), square.rend());
  const front::Pixmap a = front::paintSprite(desc(24, 24, {polygon(square, kRed)}));
  const front::Pixmap b = front::paintSprite(desc(24, 24, {polygon(reversed, kRed)}));
  EXPECT_NEAR(alphaSum(a), 10.5 * 10.5, 0.1);
  EXPECT_EQ(a.rgba, b.rgba);
  // a quarter-covered corner pixel: the square ends 0.25 px into it both ways
  EXPECT_NEAR(a.at(6, 6)[3] / 255.0, 0.0625, 0.01);
  EXPECT_EQ(a.at(12, 12)[3], 255);
  // a slanted triangle: half of a 16 x 16 box
  const front::Pixmap t = front::paintSprite(desc(24, 24, {polygon({{-8, -8}, {8, -8}, {8, 8}}, kRed)}));
  EXPECT_NEAR(alphaSum(t), 128.0, 0.2);
  // With y up, the right angle is at (8, -8), the lower right of the picture. A painter that mixed
  // up the y direction would fail this pair of points.
  EXPECT_EQ(at(t, 6.5f, -6.5f)[3], 255);  // inside, near the right angle
  EXPECT_EQ(at(t, -6.5f, 6.5f)[3], 0);    // the other side of the diagonal
}

TEST(Raster, PolygonReachingPastTheSpriteIsClippedNotWrapped) {
  // The sides at x = -40 and 40 lie far off a sprite that spans -8 to 8, but they still bound the
  // area inside it. Rows 5 to 10 are fully covered, so the sum is 16 * 6 = 96, and columns 0 and
  // 15 must be solid.
  const front::Pixmap p =
      front::paintSprite(desc(16, 16, {polygon({{-40, -3}, {40, -3}, {40, 3}, {-40, 3}}, kRed)}));
  EXPECT_NEAR(alphaSum(p), 16.0 * 6.0, 0.1);
  EXPECT_EQ(p.at(0, 8)[3], 255);
  EXPECT_EQ(p.at(15, 8)[3], 255);
  EXPECT_EQ(p.at(8, 1)[3], 0);
}

// Each shape kind: a point it must cover and one it must leave empty.
struct KindCase {
  // Printed when a check fails, since one loop runs all the kinds.
  const char* name;
  Shape shape;
  // Both points are in sprite space, y up, and go through at(). They have to keep clear of the
  // soft edge, because the inside needs alpha above 200 and the outside exactly 0.
  eng::Vec2 inside;
  eng::Vec2 outside;
};

// The position stays at the Shape defaults, and the test points count on that being the centre.
// Rotation is in degrees.
Shape make(ShapeKind k, float w, float h, float r, float rot, float thick, std::vector<eng::Vec2> pts = {}) {
  Shape s;
  s.kind = k;
  s.w = w;
  s.h = h;
  s.r = r;
  s.rotation = rot;
  s.thickness = thick;
  s.points = std::move(pts);
  s.fill = kRed;
  s.fill2 = kRed;
  return s;
}

TEST(Raster, EveryOutlineShapeCoversItsInsideAndNothingElse) {
  // The points pin down what the sizes mean. An ellipse's w is a half axis: (15, 0) is covered
  // with w = 20. A rect's w and h are full sides: (0, 8) is empty with h = 10. In the rounded rect
  // the corner arc is centred on (5, 5), and (14, 14) is 12.7 away, beyond its radius of 10.
  // Turned by 45 degrees, the 20 square reaches 14.1 up the axis but only 10 along the diagonal.
  const std::vector<KindCase> cases = {
      {"ellipse", make(ShapeKind::Ellipse, 20, 6, 0, 0, 1), {15, 0}, {0, 10}},
      {"ellipse turned 90", make(ShapeKind::Ellipse, 20, 6, 0, 90, 1), {0, 15}, {15, 0}},
      {"ring", make(ShapeKind::Ring, 0, 0, 12, 0, 4, {}), {12, 0}, {0, 0}},
      {"rect", make(ShapeKind::Rect, 30, 10, 0, 0, 1), {13, 3}, {0, 8}},
      {"rect rounded corner", make(ShapeKind::Rect, 30, 30, 10, 0, 1), {0, 14}, {14, 14}},
      {"rect turned 45", make(ShapeKind::Rect, 20, 20, 0, 45, 1), {0, 13}, {9, 9}},
      {"polyline", make(ShapeKind::Polyline, 0, 0, 0, 0, 4, {{-15, 0}, {15, 0}}), {10, 1}, {10, 5}},
      {"glow", make(ShapeKind::Glow, 0, 0, 10, 0, 1), {0, 0}, {11, 0}},
  };
  for (const auto& c : cases) {
    const front::Pixmap p = front::paintSprite(desc(40, 40, {c.shape}));
    EXPECT_GT(at(p, c.inside.x, c.inside.y)[3], 200) << c.name;
    EXPECT_EQ(at(p, c.outside.x, c.outside.y)[3], 0) << c.name;
  }
}

TEST(Raster, VerticalAndRadialGradientsRunFromFillToFill2) {
  // The samples sit a little inside the rim of 15, so they are near the end colours but not equal
  // to them. A linear run puts the pixel for y = 13 about 8% of the way down, with red near 234,
  // hence limits of 220 and 35.
  Shape v = circle(0, 0, 15, {1, 0, 0, 1});
  v.fill2 = {0, 0, 1, 1};
  v.gradient = eng::Gradient::Vertical;
  const front::Pixmap pv = front::paintSprite(desc(32, 32, {v}));
  EXPECT_GT(at(pv, 0, 13)[0], 220);  // top: red
  EXPECT_LT(at(pv, 0, 13)[2], 35);
  EXPECT_GT(at(pv, 0, -13)[2], 220);  // bottom: blue
  EXPECT_LT(at(pv, 0, -13)[0], 35);
  Shape r = v;
  r.gradient = eng::Gradient::Radial;
  const front::Pixmap pr = front::paintSprite(desc(32, 32, {r}));
  EXPECT_GT(at(pr, 0, 0)[0], 230);  // centre: red
  EXPECT_GT(at(pr, 13.5f, 0)[2], 200);  // rim: blue
}

TEST(Raster, BlendModesAddLightAndMultiplyDarken) {
  Shape add = circle(0, 0, 10, {0, 1, 0, 1});
  add.blend = Blend::Add;
  const front::Pixmap pa = front::paintSprite(desc(32, 32, {circle(0, 0, 14, kRed), add}));
  EXPECT_EQ(at(pa, 0, 0)[0], 255);  // red kept, green added: yellow
  EXPECT_EQ(at(pa, 0, 0)[1], 255);
  Shape mul = circle(0, 0, 10, {0.5f, 0.5f, 0.5f, 1});
  mul.blend = Blend::Multiply;
  const front::Pixmap pm = front::paintSprite(desc(32, 32, {circle(0, 0, 14, kRed), mul}));
  // Half of 255 is 127.5, so either rounding passes. The alpha must stay 255: multiplying darkens
  // the colour without making the sprite see-through.
  EXPECT_NEAR(at(pm, 0, 0)[0], 128, 2);
  EXPECT_EQ(at(pm, 0, 0)[3], 255);
  EXPECT_EQ(at(pm, 12, 0)[0], 255);  // outside the darkening disc
  // a glow on an empty sprite is visible light of its own colour
  Shape glow = make(ShapeKind::Glow, 0, 0, 12, 0, 1);
  glow.fill = {0.2f, 0.6f, 1, 1};
  // The same colour with zero alpha, so the glow fades by alpha alone and its hue can be checked
  // at the centre.
  glow.fill2 = {0.2f, 0.6f, 1, 0};
  glow.blend = Blend::Add;
  const front::Pixmap pg = front::paintSprite(desc(32, 32, {glow}));
  EXPECT_GT(at(pg, 0, 0)[3], 200);
  EXPECT_NEAR(at(pg, 0, 0)[2], 255, 2);
  EXPECT_LT(at(pg, 8, 0)[3], at(pg, 2, 0)[3]);  // fading outwards
}

// An erasing shape takes away what lies under it by its coverage and alpha, and
// leaves the rest as it was.
TEST(Raster, EraseTakesAwayWhatIsUnderIt) {
  struct Case {
    const char* name;
    float alpha;
    int wantAlpha;  // at the centre, of an opaque red disc
  };
  const Case cases[] = {{"whole", 1.0f, 0}, {"half", 0.5f, 128}, {"none", 0.0f, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape erase = circle(0, 0, 6, {0, 0, 0, c.alpha});
    erase.blend = Blend::Erase;
    const front::Pixmap p = front::paintSprite(desc(32, 32, {circle(0, 0, 14, kRed), erase}));
    EXPECT_NEAR(at(p, 0, 0)[3], c.wantAlpha, 1);
    // what remains keeps its colour
    if (c.wantAlpha > 0) {
      EXPECT_EQ(at(p, 0, 0)[0], 255);
    }
    EXPECT_EQ(at(p, 10, 0)[3], 255);  // beyond the erased disc
    EXPECT_EQ(at(p, 10, 0)[0], 255);
  }
}

TEST(Raster, HalfTransparentPaintKeepsItsColourAndEmptyPixelsBorrowTheirNeighbours) {
  const front::Pixmap p = front::paintSprite(desc(32, 32, {circle(0, 0, 8, {0, 0, 1, 0.5f})}));
  const auto c = p.at(16, 16);
  EXPECT_EQ(c[2], 255);  // straight alpha: not darkened by the transparency
  EXPECT_NEAR(c[3], 128, 1);
  // just outside the edge: transparent, yet blue so that smooth scaling has no dark rim
  const auto out = p.at(16 + 8, 16);
  // This pixel's centre is about 8.5 from the middle of a disc of radius 8, just past the soft
  // edge, so it has no coverage but does have a painted neighbour.
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[2], 255);
}

TEST(Raster, SeededDetailsRepeatForTheirSeedAndDifferForAnother) {
  const ShapeKind kinds[] = {ShapeKind::Noise, ShapeKind::Stars, ShapeKind::Craters, ShapeKind::Bands};
  for (ShapeKind k : kinds) {
    Shape base = circle(0, 0, 26, {0.8f, 0.7f, 0.6f, 1});
    // One shape serves all four kinds, so it fills in count, thickness and both colours whichever
    // of them a kind reads.
    Shape s;
    s.kind = k;
    s.r = 24;
    s.count = 12;
    s.thickness = 0.4f;
    s.fill = {0.2f, 0.15f, 0.1f, 0.9f};
    s.fill2 = {1, 0.95f, 0.9f, 0.9f};
    s.seed = 11;
    const front::Pixmap a = front::paintSprite(desc(64, 64, {base, s}));
    const front::Pixmap b = front::paintSprite(desc(64, 64, {base, s}));
    // desc() received copies of s, so changing the seed here leaves the first two pictures at 11.
    s.seed = 12;
    const front::Pixmap c = front::paintSprite(desc(64, 64, {base, s}));
    const front::Pixmap plain = front::paintSprite(desc(64, 64, {base}));
    EXPECT_EQ(a.rgba, b.rgba) << static_cast<int>(k);
    EXPECT_NE(a.rgba, c.rgba) << static_cast<int>(k);
    // Seeds 11 and 12 would also differ if only one of them painted something. Comparing with the
    // bare disc shows that seed 11 does.
    EXPECT_NE(a.rgba, plain.rgba) << static_cast<int>(k);
  }
}

TEST(Raster, SurfaceDetailsStayInsideTheirDisc) {
  for (ShapeKind k : {ShapeKind::Noise, ShapeKind::Craters, ShapeKind::Bands}) {
    // There is no disc underneath, so any alpha found comes from the detail itself.
    Shape s;
    s.kind = k;
    s.r = 20;
    s.count = 30;
    s.thickness = 0.5f;
    s.fill = {0.1f, 0.1f, 0.1f, 1};
    s.fill2 = {1, 1, 1, 1};
    s.seed = 3;
    const front::Pixmap p = front::paintSprite(desc(64, 64, {s}));
    bool any = false;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
        const auto px = p.at(x, y);
        // The radius of 20 plus one pixel for the soft edge.
        if (std::sqrt(dx * dx + dy * dy) > 21.0f) {
          EXPECT_EQ(px[3], 0) << static_cast<int>(k) << " at " << x << "," << y;
        } else if (px[3] > 0) {
          any = true;
        }
      }
    // Without this, a kind that painted nothing would pass.
    EXPECT_TRUE(any) << static_cast<int>(k);
  }
}

TEST(Raster, CratersShowADarkFloorAndALitRim) {
  Shape ball = circle(0, 0, 60, {0.5f, 0.5f, 0.5f, 1});
  Shape cr;
  cr.kind = ShapeKind::Craters;
  cr.r = 58;
  cr.count = 6;
  cr.fill = {0, 0, 0, 1};
  cr.fill2 = {1, 1, 1, 1};
  cr.seed = 5;
  const front::Pixmap p = front::paintSprite(desc(128, 128, {ball, cr}));
  int darker = 0, lighter = 0;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    // Transparent pixels can carry a colour borrowed from their neighbours, which must not be
    // counted.
    if (p.rgba[i + 3] == 0) continue;
    // The ball is grey at about 128, so untouched surface falls between 100 and 160 and counts for
    // neither side. All the colours are grey, which makes the red channel enough.
    if (p.rgba[i] < 100) ++darker;
    if (p.rgba[i] > 160) ++lighter;
  }
  EXPECT_GT(darker, 50);
  EXPECT_GT(lighter, 20);
}

TEST(Raster, StarsVaryInBrightness) {
  Shape s;
  s.kind = ShapeKind::Stars;
  s.count = 200;
  s.fill = {1, 1, 1, 1};
  s.seed = 9;
  const front::Pixmap p = front::paintSprite(desc(256, 256, {s}));
  int faint = 0, bright = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int a = p.at(x, y)[3];
      // local peaks are the stars' centres
      bool peak = a > 0;
      for (int dy = -1; dy <= 1 && peak; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The bounds are tested before p.at() reads the neighbour. Only a strictly brighter
          // neighbour rules a pixel out, so two equal pixels side by side both count as peaks.
          if ((dx || dy) && nx >= 0 && ny >= 0 && nx < 256 && ny < 256 && p.at(nx, ny)[3] > a) peak = false;
        }
      if (!peak) continue;
      // All stars share one opaque white fill, so the spread between faint and bright has to come
      // from the painter.
      if (a < 128) ++faint;
      if (a > 230) ++bright;
    }
  EXPECT_GT(faint, 40);
  EXPECT_GT(bright, 3);
}

TEST(Raster, BadDescriptionsPaintSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SpriteDesc empty = desc(0, -5, {circle(0, 0, 3, kRed)});
  const front::Pixmap e = front::paintSprite(empty);
  EXPECT_EQ(e.width, 1);
  EXPECT_EQ(e.height, 1);
  const front::Pixmap huge = front::paintSprite(desc(1 << 20, 2, {}));
  EXPECT_EQ(huge.width, front::kMaxSpriteSide);
  // Each of these must add nothing: NaN in a centre, a radius or a vertex, a negative radius, a
  // polygon of two points, a rect without width and a ring without thickness. They share one
  // sprite, so a single stray pixel from any of them makes the sum nonzero.
  std::vector<Shape> odd = {circle(nan, 0, 5, kRed),     circle(0, 0, -3, kRed),
                            circle(0, 0, nan, kRed),     polygon({{0, 0}, {nan, 3}, {3, 3}}, kRed),
                            polygon({{0, 0}, {1, 1}}, kRed), make(ShapeKind::Rect, 0, 5, 0, 0, 1),
                            make(ShapeKind::Ring, 0, 0, 5, 0, 0)};
  Shape many;
  many.kind = ShapeKind::Stars;
  // A negative count has to mean no stars; read as unsigned it would be an enormous number.
  many.count = -4;
  odd.push_back(many);
  const front::Pixmap p = front::paintSprite(desc(16, 16, odd));
  EXPECT_EQ(alphaSum(p), 0.0);
}

TEST(Raster, OnlySpritesMadeWhollyOfLightDrawAdditively) {
  Shape g = make(ShapeKind::Glow, 0, 0, 5, 0, 1);
  g.blend = Blend::Add;
  EXPECT_TRUE(front::isAdditive(desc(8, 8, {g, g})));
  EXPECT_FALSE(front::isAdditive(desc(8, 8, {g, circle(0, 0, 2, kRed)})));
  // An empty list needs its own check, as asking whether all shapes add light would be true of no
  // shapes.
  EXPECT_FALSE(front::isAdditive(desc(8, 8, {})));
}

// A description with one shape of every kind, reaching past its edges.
SpriteDesc everyKind() {
  std::vector<Shape> shapes;
  shapes.push_back(circle(-20, 10, 30, {0.2f, 0.6f, 0.9f, 1}));
  Shape e;
  e.kind = ShapeKind::Ellipse;
  e.w = 40;
  e.h = 18;
  e.rotation = 25;
  e.fill = {1, 0.5f, 0, 0.7f};
  shapes.push_back(e);
  Shape ring = e;
  ring.kind = ShapeKind::Ring;
  ring.r = 50;
  ring.thickness = 4;
  shapes.push_back(ring);
  Shape rect = e;
  rect.kind = ShapeKind::Rect;
  rect.x = 30;
  rect.y = -20;
  rect.w = 60;
  rect.h = 50;
  rect.r = 8;
  rect.gradient = eng::Gradient::Vertical;
  rect.fill2 = {0, 0, 0.3f, 1};
  shapes.push_back(rect);
  // The sprite spans 75 to each side and 65 up and down, so the corner at y = 80 lies 15 above its
  // top edge.
  shapes.push_back(polygon({{-70, -60}, {10, 80}, {65, -10}}, {0.3f, 1, 0.3f, 0.6f}));
  // Takes its points and colour from the polygon just added, so this has to follow that push
  // directly.
  Shape line = shapes.back();
  line.kind = ShapeKind::Polyline;
  line.thickness = 3;
  shapes.push_back(line);
  Shape glow = circle(0, 0, 60, {1, 1, 0.8f, 0.8f});
  glow.kind = ShapeKind::Glow;
  glow.fill2 = {1, 1, 1, 0};
  glow.blend = Blend::Add;
  shapes.push_back(glow);
  for (ShapeKind k : {ShapeKind::Noise, ShapeKind::Stars, ShapeKind::Craters, ShapeKind::Bands}) {
    Shape d = circle(5, -5, 45, {0.1f, 0.1f, 0.1f, 0.6f});
    d.kind = k;
    d.fill2 = {1, 1, 1, 0.5f};
    d.count = 12;
    d.thickness = 0.4f;
    d.seed = 3;
    shapes.push_back(d);
  }
  return desc(150, 130, shapes);
}

TEST(Raster, BandsPaintedApartAreThePixelsOfTheWholePicture) {
  const SpriteDesc d = everyKind();
  const front::Pixmap whole = front::paintSprite(d);
  // The 130 rows do not divide evenly by 7 or 50: the last bands have 4 and 30 rows, which
  // std::min trims.
  for (int rows : {1, 7, 50}) {
    // A filler that is not zero, so a row left unwritten cannot pass for a transparent one.
    std::vector<uint8_t> banded(whole.rgba.size(), 0xCD);
    for (int y0 = 0; y0 < d.height; y0 += rows)
      front::paintRows(d, y0, std::min(d.height, y0 + rows), front::PixelLayout::StraightRgba,
                       banded.data() + static_cast<size_t>(y0) * d.width * 4, static_cast<size_t>(d.width) * 4);
    // Whole bytes are compared, including the colours that empty pixels borrow. A pixel on a
    // band's first row must therefore get the same colour even when the neighbour it borrows from
    // is in the band above.
    EXPECT_EQ(banded, whole.rgba) << "bands of " << rows << " rows";
  }
}

TEST(Raster, PremultipliedPicturesAreTheStraightOnesTimesTheirAlpha) {
  const SpriteDesc d = everyKind();
  const front::Pixmap straight = front::paintSprite(d);
  std::vector<uint32_t> pre(static_cast<size_t>(d.width) * d.height);
  // The stride is in bytes, four to a pixel, although the buffer holds one 32-bit word per pixel.
  // Alpha is read back from the top byte, then red, green and blue.
  front::paintRows(d, 0, d.height, front::PixelLayout::PremultipliedArgb, reinterpret_cast<uint8_t*>(pre.data()),
                   static_cast<size_t>(d.width) * 4);
  for (size_t i = 0; i < pre.size(); ++i) {
    const uint8_t* s = &straight.rgba[i * 4];
    const uint32_t p = pre[i], a = p >> 24;
    ASSERT_NEAR(a, s[3], 1) << "pixel " << i;
    const uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
    for (int k = 0; k < 3; ++k) {
      // No tolerance here: a channel above its alpha is not a valid premultiplied colour. It also
      // forces pixels of zero alpha to be wholly zero, though their straight versions may hold a
      // borrowed colour.
      EXPECT_LE(c[k], a) << "pixel " << i;
      // A straight 200 at alpha 128 gives 100.4, so 99 to 101 pass.
      EXPECT_NEAR(c[k], s[k] * s[3] / 255.0, 1.5) << "pixel " << i << " channel " << k;
    }
  }
}

}  // namespace
#endif
