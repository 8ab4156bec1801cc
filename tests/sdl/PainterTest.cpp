// Drawing a world with a software renderer on a plain surface (no window): where
// sprites and widgets land, their order, colours, clipping, button states and texts.
#ifdef PI_HAVE_SDL
#include "sdl/Painter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/Ui.h"
#include "engine/World.h"

namespace {

using eng::Color;

// Builds small worlds, draws them into a surface in memory and reads single pixels back; the
// painter's counters show what it reused instead of making again. A test adds sprites and widgets
// through the fixture's helpers, calls frame(), then looks with px() or canvasPx(), so a change to
// the world shows only after another frame(). At the default size a world unit is 36 surface
// pixels and a canvas unit half a pixel. The fonts are the one thing shared between tests: they
// are built on first use and outlive the fixture's painters.
front::Fonts& sharedFonts() {
  static front::Fonts fonts;
  return fonts;
}

// The rectangle is centred on the sprite's origin and covers it fully. Pictures are cached by key,
// so two different looks drawn by one painter need different keys. White is the default because a
// tint then shows unchanged.
eng::Sprite solid(const std::string& key, int w, int h, Color c = {1, 1, 1, 1}) {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = key;
  d->width = w;
  d->height = h;
  eng::Shape r;
  r.kind = eng::ShapeKind::Rect;
  r.w = static_cast<float>(w);
  r.h = static_cast<float>(h);
  r.fill = c;
  d->shapes.push_back(r);
  return d;
}

// The world belongs to the fixture and is new for each test, while resize() replaces only the
// surface, renderer and painter, so objects already added stay.
class PainterTest : public ::testing::Test {
 protected:
  // 640 x 360: half the reference size, 36 pixels a world unit
  void SetUp() override { resize(640, 360); }
  void TearDown() override { release(); }
  void resize(int w, int h) {
    release();
    // RGBA32 puts the bytes in memory as red, green, blue, alpha on any byte order, which px()
    // relies on.
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    painter = std::make_unique<front::Painter>(renderer, sharedFonts());
  }
  // Goes from user to used: the painter works with the renderer, and the renderer draws on the
  // surface. The pointers are nulled so that a repeated call, or one before anything was built,
  // does nothing.
  void release() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }
  void frame() {
    // The colour is set anew for each clear because drawing may leave another one behind.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    painter->draw(world, front::letterbox(surface->w, surface->h));
    // SDL queues render commands; without the flush the surface could still hold the old picture
    // when px() reads its memory.
    SDL_RenderFlush(renderer);
    painter->endFrame();
  }
  // Rows are stepped by pitch, which may be longer than width * 4. The point must lie on the
  // surface. Alpha is left out of the result.
  [[nodiscard]] std::array<int, 3> px(int x, int y) const {
    const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // the surface pixel under a canvas point
  [[nodiscard]] std::array<int, 3> canvasPx(float cx, float cy) const {
    // At 640 x 360 the canvas point (100, 0) is pixel (370, 180), and (0, 80) is (320, 140), since
    // canvas y runs upwards.
    const eng::Vec2 p = front::letterbox(surface->w, surface->h).toPixels({cx, cy});
    return px(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // Sprites of equal order are drawn as created, so the order of calls to this helper matters in
  // overlapping scenes.
  eng::SpriteRenderer* sprite(eng::Sprite s, eng::Vec3 pos, int order = 0) {
    auto* o = world.createObject("sprite");
    o->localPosition = pos;
    auto* sr = o->addComponent<eng::SpriteRenderer>();
    sr->sprite = std::move(s);
    sr->sortingOrder = order;
    return sr;
  }
  eng::GameObject* canvas(int order = 0) {
    auto* c = world.createObject("Canvas");
    c->addComponent<eng::Canvas>()->sortingOrder = order;
    // This is the reference size, so a child at {0, 0} sits at the centre of the letterboxed
    // picture.
    c->addComponent<eng::RectTransform>()->size = {1280, 720};
    return c;
  }
  // The position is relative to the parent and marks the centre of the rectangle, so a node 400
  // wide at x 0 spans -200 to 200.
  eng::GameObject* node(eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size) {
    auto* o = world.createObject("node", parent);
    o->localPosition = {pos.x, pos.y, 0};
    o->addComponent<eng::RectTransform>()->size = size;
    return o;
  }
  // With no sprite set, the image is a plain rectangle in its colour.
  eng::Image* panel(eng::GameObject* parent, eng::Vec2 pos, eng::Vec2 size, Color c, float radius = 0) {
    auto* img = node(parent, pos, size)->addComponent<eng::Image>();
    img->color = c;
    img->cornerRadius = radius;
    return img;
  }

  eng::World world;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<front::Painter> painter;
};

using Rgb = std::array<int, 3>;
const Rgb kBlack{0, 0, 0};

TEST_F(PainterTest, WorldSpriteLandsAtItsCameraPositionAndWorldSize) {
  // one world unit square, two units right and one up of the camera
  sprite(solid("red", 100, 100, {1, 0, 0, 1}), {2, 1, 0});
  frame();
  // Two units right is 72 pixels and one up is 36. The square's half side is 18 pixels, so an
  // offset of 16 is still inside and 21 is outside.
  EXPECT_EQ(px(320 + 72, 180 - 36), (Rgb{255, 0, 0}));
  EXPECT_EQ(px(320 + 72 + 16, 180 - 36 + 16), (Rgb{255, 0, 0}));
  EXPECT_EQ(px(320 + 72 + 21, 180 - 36), kBlack);
  EXPECT_EQ(px(320, 180), kBlack);
  // the camera follows: now the sprite is in the middle
  world.camera.position = {2, 1, -10};
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{255, 0, 0}));
}

// Drawing by creation alone would put green on top at the first check; the second check needs the
// tie between two sprites of order 1 broken by creation.
TEST_F(PainterTest, SpritesDrawBySortingOrderThenCreationOrder) {
  sprite(solid("red", 100, 100, {1, 0, 0, 1}), {0, 0, 0}, 1);
  sprite(solid("green", 100, 100, {0, 1, 0, 1}), {0, 0, 0}, 0);  // later but lower
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{255, 0, 0}));
  sprite(solid("blue", 100, 100, {0, 0, 1, 1}), {0, 0, 0}, 1);  // same order, later: on top
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{0, 0, 255}));
}

TEST_F(PainterTest, HiddenSpritesAreNotDrawn) {
  auto* a = sprite(solid("red", 100, 100, {1, 0, 0, 1}), {0, 0, 0});
  auto* parent = world.createObject("parent");
  auto* b = sprite(solid("green", 100, 100, {0, 1, 0, 1}), {0, 0, 0});
  // Green was created later at the same order, so it would cover red if drawn. Its own enabled
  // flag stays set: the inactive parent alone hides it.
  b->gameObject()->setParent(parent);
  parent->setActive(false);
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{255, 0, 0}));
  a->setEnabled(false);
  frame();
  EXPECT_EQ(px(320, 180), kBlack);
}

TEST_F(PainterTest, RendererColourTintsAndFades) {
  auto* sr = sprite(solid("white", 100, 100), {0, 0, 0});
  sr->color = {0, 1, 0, 1};
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{0, 255, 0}));
  sr->color = {1, 1, 1, 0.5f};
  frame();
  const Rgb half = px(320, 180);
  // Half opaque white over black is 127.5, with some slack for rounding in the blend.
  EXPECT_NEAR(half[0], 128, 3);
  EXPECT_NEAR(half[2], 128, 3);
}

TEST_F(PainterTest, TurnScaleAndFlipFollowTheTransform) {
  // two units wide, a fifth of a unit tall; turned a quarter it stands upright
  auto* bar = sprite(solid("bar", 200, 20, {1, 1, 0, 1}), {0, 0, 0});
  frame();
  // The bar is 72 by 7.2 pixels, so 30 pixels along it is inside and 30 across it is well outside;
  // the quarter turn swaps the two.
  EXPECT_EQ(px(320 + 30, 180), (Rgb{255, 255, 0}));
  EXPECT_EQ(px(320, 180 - 30), kBlack);
  bar->gameObject()->localRotationZ = 90;
  frame();
  EXPECT_EQ(px(320 + 30, 180), kBlack);
  EXPECT_EQ(px(320, 180 - 30), (Rgb{255, 255, 0}));
  bar->gameObject()->localRotationZ = 0;
  bar->gameObject()->localScale = {1, 3, 1};
  frame();
  // The bar's half height grows from 3.6 to 10.8 pixels, so a point 8 above the middle is covered
  // only after scaling.
  EXPECT_EQ(px(320 + 30, 180 - 8), (Rgb{255, 255, 0}));  // 0.6 units tall now

  // left half red, right half green; flipped, the sides swap
  auto d = std::make_shared<eng::SpriteDesc>(*solid("halves", 100, 100, {1, 0, 0, 1}));
  eng::Shape right = d->shapes[0];
  // Shape positions are centres: x 25 with width 50 covers 0 to 50, the right half of a picture
  // that spans -50 to 50.
  right.x = 25;
  right.w = 50;
  right.fill = {0, 1, 0, 1};
  d->shapes.push_back(right);
  bar->setEnabled(false);
  auto* h = sprite(d, {0, 0, 0});
  frame();
  EXPECT_EQ(px(320 - 10, 180), (Rgb{255, 0, 0}));
  h->flipX = true;
  frame();
  EXPECT_EQ(px(320 - 10, 180), (Rgb{0, 255, 0}));
  // a negative scale flips too, and cancels flipX
  h->gameObject()->localScale = {-1, 1, 1};
  frame();
  EXPECT_EQ(px(320 - 10, 180), (Rgb{255, 0, 0}));
}

// A plain bar looks the same turned 90 or -90 degrees, so a coloured tip is needed to tell the
// direction. SDL turns clockwise for positive angles, the opposite of what the world and canvas
// use.
TEST_F(PainterTest, PositiveTurnsAreCounterClockwiseInTheWorldAndOnTheCanvas) {
  // a white bar with a red tip at its right (+x) end
  auto d = std::make_shared<eng::SpriteDesc>(*solid("pointer", 200, 20));
  eng::Shape tip = d->shapes[0];
  // The tip covers 60 to 100 along the bar, which is about 22 to 36 pixels from the middle, so the
  // sample 30 pixels out falls on it.
  tip.x = 80;
  tip.w = 40;
  tip.fill = {1, 0, 0, 1};
  d->shapes.push_back(tip);
  auto* sr = sprite(d, {0, 0, 0});
  sr->gameObject()->localRotationZ = 90;  // the tip turns up
  frame();
  EXPECT_EQ(px(320, 180 - 30), (Rgb{255, 0, 0}));
  EXPECT_EQ(px(320, 180 + 30), (Rgb{255, 255, 255}));
  sr->gameObject()->localRotationZ = -90;  // and down
  frame();
  EXPECT_EQ(px(320, 180 + 30), (Rgb{255, 0, 0}));
  // With the world sprite hidden, the checks below can only see the canvas image.
  sr->setEnabled(false);
  // the same picture as a canvas image, turned about its pivot
  auto* img = node(canvas(), {0, 0}, {200, 20})->addComponent<eng::Image>();
  img->sprite = d;
  img->gameObject()->localRotationZ = 90;
  frame();
  // The image keeps the picture's size in canvas units, so the tip reaches from 60 to 100 above
  // the pivot and the white end down to -100.
  EXPECT_EQ(canvasPx(0, 80), (Rgb{255, 0, 0}));
  EXPECT_EQ(canvasPx(0, -60), (Rgb{255, 255, 255}));
}

TEST_F(PainterTest, PureLightSpritesAddToWhatIsBehind) {
  sprite(solid("red", 100, 100, {1, 0, 0, 1}), {0, 0, 0}, 0);
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = "glow";
  d->width = d->height = 100;
  eng::Shape g;
  g.kind = eng::ShapeKind::Glow;
  g.r = 50;
  g.fill = {0, 1, 0, 1};
  g.fill2 = {0, 1, 0, 0};
  // The glow is opaque green at its centre, so ordinary blending would replace the red there;
  // adding keeps it.
  g.blend = eng::Blend::Add;
  d->shapes.push_back(g);
  sprite(d, {0, 0, 0}, 1);
  frame();
  const Rgb c = px(320, 180);
  EXPECT_EQ(c[0], 255);  // the red stays
  EXPECT_GT(c[1], 200);  // and the light adds green
}

TEST_F(PainterTest, CanvasesDrawAboveTheWorldInTheirOrder) {
  // The sprite's order of 100 is higher than both canvas orders, yet it must stay below them: the
  // two kinds of order are not compared.
  sprite(solid("big red", 1000, 1000, {1, 0, 0, 1}), {0, 0, 0}, 100);
  auto* top = canvas(5);
  auto* below = canvas(1);
  panel(top, {0, 0}, {100, 100}, {0, 0, 1, 1});
  panel(below, {0, 0}, {300, 300}, {0, 1, 0, 1});
  frame();
  // All three overlap at the centre. At x 100 the blue panel, 50 to each side, has ended but the
  // green one reaches 150; y 250 is beyond both panels and still on the sprite.
  EXPECT_EQ(canvasPx(0, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(canvasPx(100, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(canvasPx(0, 250), (Rgb{255, 0, 0}));
  // within a canvas, later children draw over earlier ones
  panel(below, {100, 0}, {60, 60}, {1, 1, 1, 1});
  frame();
  EXPECT_EQ(canvasPx(100, 0), (Rgb{255, 255, 255}));
}

TEST_F(PainterTest, PanelsHaveRoundedCornersAndFillFromTheLeft) {
  auto* c = canvas();
  auto* img = panel(c, {0, 0}, {400, 200}, {1, 1, 1, 1}, 60);
  frame();
  EXPECT_EQ(canvasPx(0, 0), (Rgb{255, 255, 255}));
  // The point is 4 units in from both edges. The corner's circle is centred at (-140, 40), about
  // 79 units away, which is more than the radius of 60.
  EXPECT_EQ(canvasPx(-196, 96), kBlack);                  // the corner is cut
  EXPECT_EQ(canvasPx(-196, 0), (Rgb{255, 255, 255}));    // the side is not
  EXPECT_EQ(canvasPx(0, 96), (Rgb{255, 255, 255}));
  // A quarter of 400 is 100 units, so the fill runs from -200 to -100. At zero nothing is drawn,
  // not even a rounded sliver.
  img->fillAmount = 0.25f;
  frame();
  EXPECT_EQ(canvasPx(-150, 0), (Rgb{255, 255, 255}));
  EXPECT_EQ(canvasPx(-50, 0), kBlack);
  img->fillAmount = 0;
  frame();
  EXPECT_EQ(canvasPx(-150, 0), kBlack);
}

TEST_F(PainterTest, SpriteImagesStretchToTheirRectangleAndCutByFill) {
  auto* c = canvas();
  auto* img = node(c, {0, 0}, {400, 100})->addComponent<eng::Image>();
  img->sprite = solid("square", 10, 10, {0, 1, 1, 1});
  frame();
  EXPECT_EQ(canvasPx(190, 0), (Rgb{0, 255, 255}));
  // A square kept in shape inside 400 x 100 becomes 100 x 100 in the middle, covering -50 to 50: x
  // 190 is now empty and 40 is covered.
  img->preserveAspect = true;
  frame();
  EXPECT_EQ(canvasPx(190, 0), kBlack);
  EXPECT_EQ(canvasPx(40, 0), (Rgb{0, 255, 255}));
  img->preserveAspect = false;
  // Half of the full width ends at x 0, so the samples sit just either side of the cut.
  img->fillAmount = 0.5f;
  frame();
  EXPECT_EQ(canvasPx(-10, 0), (Rgb{0, 255, 255}));
  EXPECT_EQ(canvasPx(10, 0), kBlack);
}

TEST_F(PainterTest, ScrollViewClipsItsContent) {
  auto* c = canvas();
  auto* view = node(c, {0, 0}, {200, 200});
  view->addComponent<eng::ScrollRect>();
  panel(view, {0, 0}, {800, 40}, {1, 0, 1, 1});
  // Being drawn after the view's content, this panel also shows that the clip is lifted again once
  // the view is done.
  panel(c, {0, -300}, {800, 40}, {1, 1, 0, 1});  // outside the view: not clipped
  frame();
  EXPECT_EQ(canvasPx(0, 0), (Rgb{255, 0, 255}));
  // The view reaches 100 units to each side, so 96 is just inside and 110 just outside, although
  // the panel itself reaches 400.
  EXPECT_EQ(canvasPx(96, 0), (Rgb{255, 0, 255}));
  EXPECT_EQ(canvasPx(110, 0), kBlack);
  EXPECT_EQ(canvasPx(300, -300), (Rgb{255, 255, 0}));
}

TEST_F(PainterTest, PressedButtonsShrinkAndDarkenAndDisabledOnesGreyOut) {
  auto* c = canvas();
  auto* img = panel(c, {0, 0}, {200, 100}, {0.2f, 0.4f, 1, 1});
  auto* b = img->gameObject()->addComponent<eng::Button>();
  frame();
  const Rgb normal = canvasPx(0, 0);
  EXPECT_EQ(normal, (Rgb{51, 102, 255}));
  // The sample is 4 units in from the right and top edges, so any shrinking to less than 0.96 of
  // the size uncovers it.
  EXPECT_EQ(canvasPx(96, 46), normal);
  b->press();
  frame();
  const Rgb pressed = canvasPx(0, 0);
  EXPECT_LT(pressed[2], normal[2] - 30);
  EXPECT_EQ(canvasPx(96, 46), kBlack);  // pushed in: the edge moved inwards
  // The press is ended first so that the disabled look is measured by itself.
  b->release(false);
  b->interactable = false;
  frame();
  const Rgb disabled = canvasPx(0, 0);
  EXPECT_LT(disabled[2], normal[2] - 60);
  // greyer: red and blue closer together than on the live button
  EXPECT_LT(disabled[2] - disabled[0], (normal[2] - normal[0]) / 2);
}

TEST_F(PainterTest, SliderShowsItsValueAsAFilledBar) {
  auto* c = canvas();
  auto* s = node(c, {0, 0}, {400, 40})->addComponent<eng::Slider>();
  s->backColor = {0, 0, 1, 1};
  s->fillColor = {0, 1, 0, 1};
  s->value = 0.25f;
  frame();
  // A quarter of 400 is 100 units: the fill ends at x -100, and the centre shows the back colour.
  EXPECT_EQ(canvasPx(-150, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(canvasPx(0, 0), (Rgb{0, 0, 255}));
  s->value = 2;  // clamped to full
  frame();
  EXPECT_EQ(canvasPx(150, 0), (Rgb{0, 255, 0}));
}

TEST_F(PainterTest, NothingIsDrawnIntoTheLetterboxBars) {
  // The picture keeps 640 x 360, leaving (800 - 640) / 2 = 80 pixels on each side.
  resize(800, 360);  // 80 px bars left and right
  sprite(solid("huge", 3000, 1000, {1, 0, 0, 1}), {0, 0, 0});
  panel(canvas(), {0, 0}, {3000, 100}, {0, 1, 0, 1});
  frame();
  // Both shapes are wider than the window. The panel covers only rows 155 to 205, so row 100 tests
  // the clipping of the sprite and row 180 that of the panel; x 90 is 10 pixels inside the
  // picture.
  EXPECT_EQ(px(40, 100), kBlack);
  EXPECT_EQ(px(760, 180), kBlack);
  EXPECT_EQ(px(90, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(px(90, 180), (Rgb{0, 255, 0}));
}

TEST_F(PainterTest, EachSpriteKeyIsPaintedOnce) {
  const eng::Sprite s = solid("shared", 50, 50);
  sprite(s, {0, 0, 0});
  sprite(s, {1, 0, 0});
  sprite(solid("shared", 50, 50), {2, 0, 0});  // another description, same key
  // Preloading paints ahead of the first frame. The count of 1 for three sprites shows that
  // pictures are looked up by key and not by description, so whatever shares a key shares a
  // picture.
  painter->preload(world);
  EXPECT_EQ(painter->spritesPainted(), 1);
  frame();
  frame();
  EXPECT_EQ(painter->spritesPainted(), 1);
}

TEST_F(PainterTest, APictureNotPaintedByTheFramesDeadlineIsLeftOutAndShowsOnALaterFrame) {
  sprite(solid("late", 100, 100, {1, 0, 0, 1}), {0, 0, 0});
  // A deadline already in the past leaves no time at all, so the frame goes on without the picture
  // instead of waiting for it.
  painter->setDeadline(front::Painter::Clock::now() - std::chrono::milliseconds(1));
  frame();
  EXPECT_EQ(px(320, 180), kBlack);
  EXPECT_EQ(painter->leftOut(), 1);
  // painted meanwhile: the next frame with time to make its picture shows it
  painter->finishPainting();
  // Thirty seconds is generous so that a slow machine still passes. The picture was already made,
  // hence the painted count stays at 1.
  painter->setDeadline(front::Painter::Clock::now() + std::chrono::seconds(30));
  frame();
  EXPECT_EQ(px(320, 180), (Rgb{255, 0, 0}));
  // The count describes the latest frame and is not a running total.
  EXPECT_EQ(painter->leftOut(), 0);
  EXPECT_EQ(painter->spritesPainted(), 1);
}

TEST_F(PainterTest, OverItsBudgetThePainterLetsGoOfPicturesNotDrawnForAWhile) {
  front::PainterOptions o;
  o.pictureBudget = 1;  // any picture is over it
  // A second painter on the same renderer, with its own pictures and counters. It needs its own
  // draw lambda because frame() uses the fixture's painter, and as a local it is gone before
  // TearDown() destroys the renderer.
  front::Painter p(renderer, sharedFonts(), o);
  auto draw = [&] {
    SDL_RenderClear(renderer);
    p.draw(world, front::letterbox(surface->w, surface->h));
    SDL_RenderFlush(renderer);
    p.endFrame();
  };
  auto* a = sprite(solid("a", 100, 100, {1, 0, 0, 1}), {0, 0, 0});
  auto* b = sprite(solid("b", 100, 100, {0, 1, 0, 1}), {3, 0, 0});
  draw();
  EXPECT_EQ(p.spritesPainted(), 2);
  // a hidden for a while: its picture goes, b's stays for it is still drawn
  a->setEnabled(false);
  // Being over budget is not enough to lose a picture; it must also have gone undrawn for some
  // time, which 700 frames exceed. Drawing b in all of them keeps it.
  for (int i = 0; i < 700; ++i) draw();
  // A world unit is 72 canvas units, so b's centre, three units right, is at canvas x 216.
  EXPECT_EQ(canvasPx(3 * 72, 0), (Rgb{0, 255, 0}));
  a->setEnabled(true);
  draw();
  EXPECT_EQ(px(320, 180), (Rgb{255, 0, 0}));
  EXPECT_EQ(p.spritesPainted(), 3);  // a again, b never
  (void)b;
}

// --- texts ---

class TextPainterTest : public PainterTest {
 protected:
  void SetUp() override {
    // The skip leaves SetUp() before anything is built. TearDown() still runs then and finds only
    // null pointers, which release() accepts.
    if (!sharedFonts().available()) GTEST_SKIP() << "no font with Korean glyphs on this machine";
    PainterTest::SetUp();
    text = node(canvas(), {0, 0}, {600, 100})->addComponent<eng::Text>();
    text->text = "공격력 : 1,234 (30%)";
    text->fontSize = 40;
  }
  // the columns with text pixels (not black) in the row band of the canvas centre
  [[nodiscard]] std::pair<int, int> inkColumns() const {
    // The band is 40 rows high, or 80 canvas units. Without any ink the result is {1 << 30, -1},
    // so lo is greater than hi.
    int lo = 1 << 30, hi = -1;
    for (int y = 160; y < 200; ++y)
      for (int x = 0; x < surface->w; ++x)
        if (px(x, y) != kBlack) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
  // The tolerance applies to each channel separately. Smoothed glyph edges blend with what is
  // behind them, so a small tolerance counts mostly the solid inside of the strokes.
  [[nodiscard]] int count(const Rgb& c, int tolerance) const {
    int n = 0;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x) {
        const Rgb p = px(x, y);
        if (std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
            std::abs(p[2] - c[2]) <= tolerance)
          ++n;
      }
    return n;
  }
  eng::Text* text = nullptr;
};

TEST_F(TextPainterTest, TextIsLaidOutOnlyWhenItsGlyphsChangeAndRecolouredOnlyWhenItsColoursDo) {
  frame();
  frame();
  EXPECT_EQ(painter->texts().renders(), 1);
  EXPECT_GT(count({255, 255, 255}, 10), 100);
  // Colouring a text for the first time counts as one recolouring, so a single change of colour
  // later makes two.
  EXPECT_EQ(painter->texts().recolours(), 1);
  // a new colour recolours the picture but lays nothing out again
  text->color = {1, 0, 0, 1};
  frame();
  frame();
  EXPECT_EQ(painter->texts().renders(), 1);
  EXPECT_EQ(painter->texts().recolours(), 2);
  EXPECT_EQ(count({255, 255, 255}, 10), 0);
  EXPECT_GT(count({255, 0, 0}, 10), 100);
  // the same string written again each frame, as the game does
  for (int i = 0; i < 5; ++i) {
    // A newly built string with equal content must count as unchanged: the comparison is by value,
    // not by where the characters are stored.
    text->text = std::string("공격력 : 1,234 (30%)");
    frame();
  }
  EXPECT_EQ(painter->texts().renders(), 1);
  text->text = "공격력 : 1,235 (30%)";
  frame();
  EXPECT_EQ(painter->texts().renders(), 2);
  text->fontSize = 30;
  frame();
  EXPECT_EQ(painter->texts().renders(), 3);
  text->outline = true;
  frame();
  EXPECT_EQ(painter->texts().renders(), 4);
  // The count is saved here because the new outline may itself have caused a recolouring; only the
  // difference matters below.
  const int coloured = painter->texts().recolours();
  text->outlineColor = {0, 0, 1, 1};
  frame();
  EXPECT_EQ(painter->texts().renders(), 4);
  EXPECT_EQ(painter->texts().recolours(), coloured + 1);
  // a colour change too small to show in 8 bits is no change
  text->color = {1, 0, 0.0001f, 1};
  // 0.0001 * 255 is about 0.03, which rounds to 0, so the colour is the same red as before.
  frame();
  EXPECT_EQ(painter->texts().recolours(), coloured + 1);
}

TEST_F(TextPainterTest, AFadingTextKeepsItsPictureAndFadesAsItIsDrawn) {
  auto brightest = [&] {
    int most = 0;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x) most = std::max(most, px(x, y)[0]);
    return most;
  };
  text->outline = true;
  text->outlineColor = {0, 0, 1, 1};
  frame();
  const int coloured = painter->texts().recolours();
  ASSERT_EQ(brightest(), 255);
  // out and back in, as the game's notices fade: the glyphs' white follows the alpha
  struct Step {
    float alpha;
    int white;  // the level the glyphs show over black
  };
  const Step steps[] = {{0.8f, 204}, {0.5f, 128}, {0.2f, 51}, {0.6f, 153}, {1.0f, 255}};
  for (const Step& s : steps) {
    text->color = {1, 1, 1, s.alpha};
    frame();
    EXPECT_NEAR(brightest(), s.white, 2) << "at alpha " << s.alpha;
  }
  EXPECT_EQ(painter->texts().recolours(), coloured);
  EXPECT_EQ(painter->texts().renders(), 1);
  // the outline fading with its text is a fade too; a new hue is a new colouring
  text->color = {1, 1, 0, 0.5f};
  frame();
  EXPECT_EQ(painter->texts().recolours(), coloured + 1);
  text->color = {1, 1, 0, 0.25f};
  frame();
  EXPECT_EQ(painter->texts().recolours(), coloured + 1);
  EXPECT_NEAR(brightest(), 64, 2);
}

TEST_F(TextPainterTest, ATextWithoutTimeToBeLaidOutKeepsItsOldPictureUntilThereIs) {
  const auto past = front::Painter::Clock::now() - std::chrono::milliseconds(1);
  painter->setDeadline(past);
  frame();
  EXPECT_EQ(count({255, 255, 255}, 10), 0);  // not laid out yet: not shown
  EXPECT_EQ(painter->leftOut(), 1);
  EXPECT_EQ(painter->texts().renders(), 0);
  // The largest time point means no limit, so the layout is done within this frame.
  painter->setDeadline(front::Painter::Clock::time_point::max());
  frame();
  const int shown = count({255, 255, 255}, 10);
  EXPECT_GT(shown, 100);
  // a new string with no time left: the old one stays up, recoloured
  text->text = "공격력 : 9,999 (30%)";
  text->color = {1, 0, 0, 1};
  painter->setDeadline(past);
  frame();
  EXPECT_EQ(painter->texts().renders(), 1);
  // An equal pixel count shows that the old glyphs are still up, only in red. Recolouring is
  // therefore not held back by the deadline, while laying out is.
  EXPECT_EQ(count({255, 0, 0}, 10), shown);
  painter->setDeadline(front::Painter::Clock::time_point::max());
  frame();
  EXPECT_EQ(painter->texts().renders(), 2);
  EXPECT_EQ(painter->leftOut(), 0);
}

TEST_F(TextPainterTest, PicturesOfHiddenTextsAreFreedAfterAWhile) {
  frame();
  EXPECT_EQ(painter->texts().size(), 1u);
  text->gameObject()->setActive(false);
  // The loop draws one frame more than the idle limit. The hidden text still exists in the world,
  // so only going undrawn can have freed its picture.
  for (uint64_t i = 0; i <= front::TextCache::kIdleFrames; ++i) frame();
  EXPECT_EQ(painter->texts().size(), 0u);
  text->gameObject()->setActive(true);
  frame();
  EXPECT_EQ(painter->texts().size(), 1u);
}

TEST_F(TextPainterTest, OutlineIsDrawnInItsColourAroundTheGlyphs) {
  text->outline = true;
  text->outlineColor = {1, 0, 0, 1};
  text->outlineWidth = 3;
  frame();
  EXPECT_GT(count({255, 0, 0}, 20), 200);
  EXPECT_GT(count({255, 255, 255}, 10), 100);
  // the outline fades with its text
  text->color = {1, 1, 1, 0.5f};
  frame();
  // Half opacity turns the outline's red of 255 into about 128 over black, so no full red may
  // remain.
  EXPECT_EQ(count({255, 0, 0}, 20), 0);
  EXPECT_GT(count({128, 0, 0}, 20), 100);
}

TEST_F(TextPainterTest, AlignmentPlacesTheTextInItsRectangle) {
  // the rectangle spans canvas x -300..300: surface columns 170..470
  text->align = eng::Align::Left;
  frame();
  const auto [l0, l1] = inkColumns();
  // The few pixels of slack allow for the blank margin a glyph can have beside its ink.
  EXPECT_NEAR(l0, 170, 4);
  text->align = eng::Align::Right;
  frame();
  const auto [r0, r1] = inkColumns();
  EXPECT_NEAR(r1, 470, 4);
  text->align = eng::Align::Center;
  frame();
  const auto [c0, c1] = inkColumns();
  EXPECT_NEAR((c0 + c1) / 2, 320, 4);
  // Alignment may only move the text, so the inked width stays exactly the same.
  EXPECT_EQ(c1 - c0, l1 - l0);
}

TEST_F(TextPainterTest, LinesBreakAtNewlinesAndWrapAtSpacesWithinTheWidth) {
  text->fontSize = 30;
  text->text = "한 줄";
  frame();
  auto rows = [&] {
    // The whole surface is searched, since several lines can reach beyond the middle band that
    // inkColumns() reads. The result is the distance between the first and last inked row.
    int lo = 1 << 30, hi = -1;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        if (px(x, y) != kBlack) {
          lo = std::min(lo, y);
          hi = std::max(hi, y);
        }
    return hi - lo;
  };
  const int one = rows();
  text->text = "첫 줄\n둘째 줄";
  frame();
  const int two = rows();
  // Two lines must take about twice the height of one; the 4 pixels allow for glyphs of different
  // heights.
  EXPECT_GT(two, one * 2 - 4);
  // too wide for 600 canvas units: wraps into more lines, each within the width
  text->text = "행성을 파괴하면 골드를 얻고 골드로 공격력과 치명타를 강화할 수 있습니다 차원 이동은 골드를 늘립니다";
  frame();
  EXPECT_GT(rows(), two);
  // Widths are measured on the lines that cross the middle band, rows 160 to 199, with 2 pixels of
  // slack for smoothed edges.
  const auto [x0, x1] = inkColumns();
  EXPECT_GE(x0, 170 - 2);
  EXPECT_LE(x1, 470 + 2);
}

// Built on the plain fixture because TextPainterTest skips on machines without a Korean font, and
// this case must run there too.
TEST_F(PainterTest, WithoutAUsableFontTextsDrawNothingAndNothingBreaks) {
  auto* t = node(canvas(), {0, 0}, {600, 100})->addComponent<eng::Text>();
  t->text = "공격력";
  t->outline = true;
  panel(canvas(), {0, -200}, {100, 100}, {0, 1, 0, 1});
  // The first entry names no font at all, the second a file that does not exist; both must end the
  // same way.
  for (const front::FontFile& file : {front::FontFile{}, front::FontFile{"/nonexistent/font.ttf", 0}}) {
    front::Fonts none(file, file);
    front::Painter p(renderer, none);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    p.draw(world, front::letterbox(surface->w, surface->h));
    SDL_RenderFlush(renderer);
    EXPECT_EQ(canvasPx(0, 0), kBlack);
    EXPECT_EQ(canvasPx(0, -200), (Rgb{0, 255, 0}));  // the rest of the canvas still draws
    // The failed attempt counts as a layout and is remembered, so the second draw leaves the count
    // at 1.
    EXPECT_EQ(p.texts().renders(), 1);                // tried once, not every frame
    p.draw(world, front::letterbox(surface->w, surface->h));
    EXPECT_EQ(p.texts().renders(), 1);
  }
}

}  // namespace
#endif
