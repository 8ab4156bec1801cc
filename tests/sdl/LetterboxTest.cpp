// The letterbox: the largest centred 16:9 picture in any window, and window pixels
// to canvas points and back.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <vector>

#include "sdl/Letterbox.h"

namespace {

// Two tables drive the checks: window sizes with the viewport letterbox() must give, and window
// pixels with the canvas point that viewport must map them to. Canvas points run from -640 to 640
// and from -360 to 360, whatever the window size.
struct BoxCase {
  int w, h;
  front::Viewport expect;
};

TEST(Letterbox, PictureIsTheLargestCentred16By9Rectangle) {
  // At 1000x800 the height is 1000 * 9 / 16 = 562.5, rounded to 563, and the top bar is (800 -
  // 563) / 2 = 118.5, cut to 118. An empty or negative window gives an all-zero viewport.
  const std::vector<BoxCase> cases = {
      {1280, 720, {0, 0, 1280, 720}},   {1920, 1080, {0, 0, 1920, 1080}}, {1000, 800, {0, 118, 1000, 563}},
      {1600, 600, {266, 0, 1067, 600}}, {720, 1280, {0, 437, 720, 405}},  {1281, 720, {0, 0, 1280, 720}},
      {0, 720, {0, 0, 0, 0}},           {-5, -5, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const front::Viewport v = front::letterbox(c.w, c.h);
    EXPECT_EQ(v.x, c.expect.x) << c.w << "x" << c.h;
    EXPECT_EQ(v.y, c.expect.y) << c.w << "x" << c.h;
    EXPECT_EQ(v.w, c.expect.w) << c.w << "x" << c.h;
    EXPECT_EQ(v.h, c.expect.h) << c.w << "x" << c.h;
  }
}

struct PointCase {
  int winW, winH;
  float px, py;
  float cx, cy;
};

TEST(Letterbox, WindowPixelsMapToCanvasPointsWithTheOriginAtTheCentreAndYUp) {
  const std::vector<PointCase> cases = {
      {1280, 720, 640, 360, 0, 0},         {1280, 720, 0, 0, -640, 360},     {1280, 720, 1280, 720, 640, -360},
      {1920, 1080, 960, 540, 0, 0},        {1920, 1080, 0, 1080, -640, -360}, {1920, 1080, 1440, 270, 320, 180},
      {1000, 800, 500, 400, 0, 0},         {1000, 800, 0, 118, -640, 360},    {1600, 600, 266, 300, -640, 0},
      {1600, 600, 800, 0, 0.5f, 360},      {640, 360, 320, 90, 0, 180},
  };
  for (const auto& c : cases) {
    const front::Viewport v = front::letterbox(c.winW, c.winH);
    const eng::Vec2 p = v.toCanvas(c.px, c.py);
    // One canvas unit of slack absorbs the viewport's whole-pixel rounding; the way back must undo
    // toCanvas() far more closely.
    EXPECT_NEAR(p.x, c.cx, 1.0f) << c.winW << "x" << c.winH << " at " << c.px << "," << c.py;
    EXPECT_NEAR(p.y, c.cy, 1.0f) << c.winW << "x" << c.winH << " at " << c.px << "," << c.py;
    // and back
    const eng::Vec2 q = v.toPixels(p);
    EXPECT_NEAR(q.x, c.px, 0.01f);
    EXPECT_NEAR(q.y, c.py, 0.01f);
  }
  // a click in a bar lands outside the canvas, where nothing can be hit
  const eng::Vec2 bar = front::letterbox(1000, 800).toCanvas(500, 20);
  EXPECT_GT(bar.y, 360.0f);
  // A default viewport must give exactly the origin, where a division by zero would give infinity
  // or NaN.
  const eng::Vec2 none = front::Viewport{}.toCanvas(10, 10);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
}

}  // namespace
#endif
