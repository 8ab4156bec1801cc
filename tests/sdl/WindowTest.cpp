// The window in SDL's offscreen video driver (named, so the window accepts it; no
// display needed): how it chooses to draw and says so, and what lands in its pixels
// on the software path and through OpenGL.
#ifdef PI_HAVE_SDL
#include "sdl/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Renderers.h"
#include "tests/support/KeepGlLoaded.h"
#include "tests/support/ScopedEnv.h"

namespace {

using Rgb = std::array<int, 3>;

// A world with a red square in the middle and a green one right of it.
struct Squares {
  eng::World world;
  Squares() {
    add({1, 0, 0, 1}, {0, 0, 0});
    // Three world units to the right are 3 * 72 = 216 canvas points, which is where the tests look
    // for green.
    add({0, 1, 0, 1}, {3, 0, 0});
  }
  void add(eng::Color c, eng::Vec3 at) {
    auto d = std::make_shared<eng::SpriteDesc>();
    // Red gives 1 * 10 + 0 = 10 and green 0 * 10 + 1 = 1, so the two sprites get the different
    // keys "square10" and "square1".
    d->key = "square" + std::to_string(static_cast<int>(c.r * 10 + c.g));
    d->width = d->height = 100;
    eng::Shape r;
    r.kind = eng::ShapeKind::Rect;
    r.w = r.h = 100;
    r.fill = c;
    d->shapes.push_back(r);
    auto* o = world.createObject("square");
    o->localPosition = at;
    o->addComponent<eng::SpriteRenderer>()->sprite = d;
  }
};

// The pixel at canvas point (x, y) of the frame the window shows.
Rgb shownAt(front::Window& w, float cx, float cy) {
  int width = 0, height = 0;
  // The call fills in width and height, so it must come before the bounds check. It also draws the
  // frame again, which matters to a test that counts frames.
  const std::vector<uint8_t> rgb = w.readFrame(width, height);
  const eng::Vec2 p = w.viewport().toPixels({cx, cy});
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  // A point outside the frame gives -1s, which no pixel can equal, so the comparison fails instead
  // of reading past the buffer.
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  // Rows lie one after another at three bytes a pixel: in a frame 640 wide, pixel (10, 2) starts
  // at (2 * 640 + 10) * 3 = 3870.
  const uint8_t* q = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return {q[0], q[1], q[2]};
}

// Renders a frame with every picture of the world already painted: a frame waits
// for pictures still being painted only a few milliseconds, which a loaded machine
// may not give the painting threads, and then shows the frame without them.
void renderPainted(front::Window& w, const eng::World& world) {
  w.painter().preload(world);
  w.painter().finishPainting();
  w.render(world);
}

// True when some captured line begins with start; rfind from position 0 can match only at the very
// beginning.
bool logged(const eng::LogCapture& log, const std::string& start) {
  return std::any_of(log.lines().begin(), log.lines().end(),
                     [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

class WindowTest : public ::testing::Test {
 protected:
  // Set while the fixture is built, so it is in place before a test body opens its window.
  testsupport::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
  eng::LogCapture log;
  // A failed open is reported here with its error but does not end the test, so callers must still
  // assert that the window is not null before using it.
  std::unique_ptr<front::Window> open(front::RendererChoice choice) {
    front::WindowOptions o;
    o.renderer = choice;
    o.audio = false;
    o.vsync = false;
    std::string error;
    auto w = front::Window::open(o, &error);
    EXPECT_NE(w, nullptr) << error;
    return w;
  }
};

TEST_F(WindowTest, TheSoftwarePathDrawsTheWorldIntoTheWindowsPixelsAndSaysSo) {
  auto w = open(front::RendererChoice::Software);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->software());
  EXPECT_EQ(w->rendererName().rfind("software (", 0), 0u) << w->rendererName();
  EXPECT_TRUE(logged(log, "window: drawing in software with")) << "the choice is logged";
  EXPECT_FALSE(w->vsynced());
  Squares sq;
  renderPainted(*w, sq.world);
  EXPECT_EQ(shownAt(*w, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(shownAt(*w, 3 * 72, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(shownAt(*w, 0, 200), (Rgb{0, 0, 0}));
  EXPECT_TRUE(log.contains("window: first frame shown"));
  EXPECT_TRUE(logged(log, "window: first full frame shown (")) << "with the time it waited for pictures";
  const auto png = std::filesystem::path(::testing::TempDir()) / "window-software.png";
  EXPECT_TRUE(w->screenshot(png.string()));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  std::filesystem::remove(png);
}

// A front end that shows frames itself (the browser's canvas) gets each finished
// frame at the window's size in pixels, with no window surface in between; the
// screenshots read that same frame.
TEST_F(WindowTest, FramesHandedToTheirOwnShowingAreTheWindowsPixelsAndWhatScreenshotsRead) {
  std::vector<uint32_t> shown;
  int shownW = 0, shownH = 0, shows = 0;
  front::WindowOptions o;
  o.renderer = front::RendererChoice::Software;
  o.audio = false;
  o.vsync = false;
  o.showFrame = [&](const uint32_t* px, int width, int height) {
    shown.assign(px, px + static_cast<size_t>(width) * static_cast<size_t>(height));
    shownW = width;
    shownH = height;
    ++shows;
  };
  std::string error;
  auto w = front::Window::open(o, &error);
  ASSERT_NE(w, nullptr) << error;
  Squares sq;
  renderPainted(*w, sq.world);
  ASSERT_EQ(shows, 1);
  int pxW = 0, pxH = 0;
  SDL_GetWindowSizeInPixels(w->sdlWindow(), &pxW, &pxH);
  EXPECT_EQ(shownW, pxW);
  EXPECT_EQ(shownH, pxH);
  const auto at = [&](float cx, float cy) {
    const eng::Vec2 p = w->viewport().toPixels({cx, cy});
    return shown[static_cast<size_t>(p.y) * static_cast<size_t>(shownW) + static_cast<size_t>(p.x)] & 0xFFFFFFu;
  };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(3 * 72, 0), 0x00FF00u);
  EXPECT_EQ(at(0, 200), 0x000000u);
  EXPECT_EQ(shownAt(*w, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(shownAt(*w, 3 * 72, 0), (Rgb{0, 255, 0}));
  EXPECT_EQ(shows, 3) << "each frame read draws the frame again and shows it";
}

TEST_F(WindowTest, AskedForOpenGlItDrawsWithItOrSaysWhyNot) {
  testsupport::keepGlLoaded();
  testsupport::DriverAllocations driver;
  auto w = open(front::RendererChoice::Gl);
  ASSERT_NE(w, nullptr);
  // A request for OpenGL may still end in a software window. The log is checked before skipping,
  // so a silent fallback fails even where OpenGL is absent.
  if (w->software()) {
    EXPECT_TRUE(logged(log, "window: drawing in software with")) << "the fallback is logged with its reason";
    GTEST_SKIP() << "no OpenGL in SDL's offscreen driver here";
  }
  EXPECT_EQ(w->rendererName().rfind("opengl", 0), 0u) << w->rendererName();
  EXPECT_TRUE(logged(log, "window: drawing with opengl"));
  Squares sq;
  w->render(sq.world);
  EXPECT_EQ(shownAt(*w, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(shownAt(*w, 3 * 72, 0), (Rgb{0, 255, 0}));
}

TEST(WindowChoice, RendererWordsAndSoftwareOpenGlNames) {
  EXPECT_EQ(front::parseRendererChoice("auto"), front::RendererChoice::Auto);
  EXPECT_EQ(front::parseRendererChoice("software"), front::RendererChoice::Software);
  EXPECT_EQ(front::parseRendererChoice("gl"), front::RendererChoice::Gl);
  // Words must match exactly: other case, a trailing space or an empty word gives no choice.
  for (const char* bad : {"", "GL", "opengl", "soft", "auto "}) EXPECT_FALSE(front::parseRendererChoice(bad)) << bad;
  struct Case {
    const char* name;
    bool software;
  };
  // Mentioning LLVM does not decide it: llvmpipe is software, while the Radeon name also contains
  // LLVM and is hardware. An empty name does not count as software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(front::isSoftwareGl(c.name), c.software) << c.name;
}

}  // namespace
#endif
