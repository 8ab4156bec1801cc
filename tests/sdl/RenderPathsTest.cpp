// The game's own software renderer against the accelerated path (SDL's OpenGL
// renderer, in SDL's offscreen video driver, so no display is needed; Mesa draws it
// on the CPU where there is no GPU): a fixed frame of every scene, of the intro's
// pages, of every panel and of the video overlay, drawn both ways at 1280 x 720, must
// look the same to a player. The image measure itself is checked on frames with one
// sprite left out, moved by two pixels or turned by a step a player would see.
//
// SDL's own software renderer is no reference: it places pictures on whole pixels
// and scales them texel by texel, so its frames differ by more than a turn step.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ads/AdServices.h"
#include "boss/CsBossManager.h"
#include "engine/Renderers.h"
#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
#include "sdl/Painter.h"
#include "sdl/PainterRaster.h"
#include "sdl/Png.h"
#include "stage/CsStageManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/KeepGlLoaded.h"

namespace {

constexpr int kW = 1280, kH = 720;

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  [[nodiscard]] const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Where two frames differ most, as a player would notice it: both are blurred over
// 3 x 3 pixels (filtering does not count), then compared tile by tile (16 x 16) as
// the mean difference in levels of 255 per channel, each tile at the best of the
// offsets of up to one pixel (so that sub-pixel placement does not count either).
struct Difference {
  double worst = 0;
  int tileX = 0, tileY = 0;
};

std::vector<float> blurred(const Image& im) {
  std::vector<float> out(im.rgb.size(), 0.0f);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      for (int c = 0; c < 3; ++c) {
        float sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= im.w || sy >= im.h) continue;
            sum += im.at(sx, sy)[c];
            ++n;
          }
        out[(static_cast<size_t>(y) * im.w + x) * 3 + c] = sum / static_cast<float>(n);
      }
  return out;
}

Difference compare(const Image& a, const Image& b) {
  const std::vector<float> fa = blurred(a), fb = blurred(b);
  Difference d;
  for (int ty = 0; ty < a.h / 16; ++ty)
    for (int tx = 0; tx < a.w / 16; ++tx) {
      double best = 1e30;
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
          double sum = 0;
          for (int y = ty * 16; y < ty * 16 + 16; ++y)
            for (int x = tx * 16; x < tx * 16 + 16; ++x) {
              const int bx = std::clamp(x + ox, 0, a.w - 1), by = std::clamp(y + oy, 0, a.h - 1);
              const size_t i = (static_cast<size_t>(y) * a.w + x) * 3, j = (static_cast<size_t>(by) * a.w + bx) * 3;
              for (int c = 0; c < 3; ++c) sum += std::fabs(fa[i + c] - fb[j + c]);
            }
          best = std::min(best, sum / (16.0 * 16.0 * 3.0));
        }
      if (best > d.worst) d = {best, tx, ty};
    }
  return d;
}

// A tile of this mean difference is a visibly different picture.
constexpr double kVisible = 4.0;

front::Fonts& fonts() {
  static front::Fonts f;
  return f;
}

// The accelerated path: SDL's OpenGL renderer in a hidden window of SDL's offscreen
// video driver (OpenGL through EGL, no display).
class GlPath {
 public:
  GlPath() {
    testsupport::keepGlLoaded();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why_ = std::string("no video: ") + SDL_GetError();
      return;
    }
    video_ = true;
    testsupport::DriverAllocations driver;
    window_ = SDL_CreateWindow("render paths", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name ||
        std::string(info.name).rfind("opengl", 0) != 0) {
      why_ = std::string("no OpenGL renderer: ") + SDL_GetError();
      return;
    }
    painter_ = std::make_unique<front::Painter>(renderer_, fonts());
  }
  ~GlPath() {
    testsupport::DriverAllocations driver;
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  [[nodiscard]] bool ok() const { return painter_ != nullptr; }
  [[nodiscard]] const std::string& why() const { return why_; }
  Image render(const eng::World& world) {
    testsupport::DriverAllocations driver;
    Image im{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 3)};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->draw(world, front::letterbox(kW, kH));
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, im.rgb.data(), kW * 3);
    painter_->endFrame();
    return im;
  }

 private:
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<front::Painter> painter_;
  std::string why_;
};

// The new path: the game's software frame, drawn in bands on four threads.
class RasterPath {
 public:
  RasterPath() : target_(4), painter_(target_, fonts()), px_(static_cast<size_t>(kW) * kH) {}
  Image render(const eng::World& world) {
    target_.begin(px_.data(), kW, kH, kW * 4);
    painter_.draw(world, front::letterbox(kW, kH));
    target_.end();
    painter_.endFrame();
    Image im{kW, kH, std::vector<uint8_t>(static_cast<size_t>(kW) * kH * 3)};
    for (size_t i = 0; i < px_.size(); ++i) {
      im.rgb[i * 3] = static_cast<uint8_t>(px_[i] >> 16);
      im.rgb[i * 3 + 1] = static_cast<uint8_t>(px_[i] >> 8);
      im.rgb[i * 3 + 2] = static_cast<uint8_t>(px_[i]);
    }
    return im;
  }

 private:
  front::RasterTarget target_;
  front::Painter painter_;
  std::vector<uint32_t> px_;
};

// Saves both frames where a failing comparison can be looked at.
void keep(const std::string& name, const Image& a, const Image& b) {
  const std::string dir = ::testing::TempDir();
  front::writePng(dir + name + "-reference.png", a.w, a.h, 3, a.rgb.data(), static_cast<size_t>(a.w) * 3);
  front::writePng(dir + name + "-raster.png", b.w, b.h, 3, b.rgb.data(), static_cast<size_t>(b.w) * 3);
  Image d = a;
  for (size_t i = 0; i < d.rgb.size(); ++i) d.rgb[i] = static_cast<uint8_t>(std::min(255, 4 * std::abs(a.rgb[i] - b.rgb[i])));
  front::writePng(dir + name + "-difference.png", d.w, d.h, 3, d.rgb.data(), static_cast<size_t>(d.w) * 3);
}

class RenderPaths : public GameFixture {
 protected:
  // Both paths keep their pictures from scene to scene, as the window does.
  static void SetUpTestSuite() {
    gl_ = std::make_unique<GlPath>();
    raster_ = std::make_unique<RasterPath>();
  }
  static void TearDownTestSuite() {
    gl_.reset();
    raster_.reset();
  }
  // A busy planet field: planets of every kind in flight and turning, shots flying.
  void busyField() {
    enterScene("Game", [](userInfo& u) {
      u.tutorial = 4;
      u._inc = 300;
      u.putAura = 5;
    });
    auto* g = world().findComponent<CsGameManager>();
    ASSERT_NE(g, nullptr);
    int n = 0;
    for (int k = 1; k <= 5; ++k) {
      auto& pool = *g->planetPool(k);
      for (int i = 0; i < 4 && !pool.empty(); ++i, ++n) {
        eng::GameObject* o = pool.front().get();
        pool.erase(pool.begin());
        auto* p = o->getComponent<CsPlanet>();
        p->planetHP = 1'000'000'000'000;
        p->speed = 0;
        o->setWorldPosition({-5.0f + 2.6f * static_cast<float>(n % 5), -2.0f + 1.8f * static_cast<float>(n / 5), 0});
        o->setActive(true);
      }
    }
    for (int i = 0; i < 40; ++i) {
      for (int s = 0; s < 3 && !g->bullets.empty(); ++s) g->attack();
      frames(1);
    }
  }
  // The largest shown world sprite that turns (the one a coarse turn step shows on).
  eng::GameObject* largestTurning() {
    eng::GameObject* best = nullptr;
    int area = 0;
    for (eng::GameObject* o : world().objects()) {
      const auto* sr = o->getComponent<eng::SpriteRenderer>();
      if (o->destroyed() || !o->activeInHierarchy() || !sr || !sr->sprite || !sr->enabled()) continue;
      if (o->name.rfind("planetSprite", 0) != 0) continue;
      const int a = sr->sprite->width * sr->sprite->height;
      if (a > area) {
        area = a;
        best = o;
      }
    }
    return best;
  }
  void expectSame(const std::string& name) {
    SCOPED_TRACE(name);
    const Image a = gl_->render(world());
    const Image b = raster_->render(world());
    const Difference d = compare(a, b);
    if (d.worst > kVisible) keep(name, a, b);
    EXPECT_LE(d.worst, kVisible) << name << ": tile " << d.tileX << "," << d.tileY << " (pixels " << d.tileX * 16
                                 << "," << d.tileY * 16 << ") differs; both frames saved in " << ::testing::TempDir();
  }
  // Shows the panel as its scene's controller opens it, and its frame.
  void openPanel(const std::string& name) {
    auto* c = world().findComponent<CsPanelController>();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(find(name), nullptr) << name;
    c->openPanel(find(name));
    frames(30);  // slid or faded in
  }
  void closePanels() {
    if (auto* c = world().findComponent<CsPanelController>())
      while (!c->onPanel.empty()) c->closePanel();
    frames(30);
  }

  static std::unique_ptr<GlPath> gl_;
  static std::unique_ptr<RasterPath> raster_;
};
std::unique_ptr<GlPath> RenderPaths::gl_;
std::unique_ptr<RasterPath> RenderPaths::raster_;

TEST_F(RenderPaths, EverySceneLooksTheSameOnBothPaths) {
  // no display is needed, only Mesa's drivers (which draw on the CPU without a GPU)
  ASSERT_TRUE(gl_->ok()) << "the accelerated path cannot be drawn here (" << gl_->why()
                         << "); install the Debian package libgl1-mesa-dri";
  frames(30);
  expectSame("splash");
  if (auto* fail = find("FailPanel")) {
    fail->setActive(true);
    frames(1);
    expectSame("splash-sign-in-failed");
    fail->setActive(false);
  }

  // the first visit: the intro's pages, one after the other
  enterScene("Game");
  frames(30);
  auto* g = world().findComponent<CsGameManager>();
  ASSERT_NE(g, nullptr);
  ASSERT_FALSE(g->tutorials.empty());
  for (size_t i = 0; i < g->tutorials.size(); ++i) {
    expectSame("intro-" + std::to_string(i));
    g->touchTutorial();
    frames(10);
  }

  busyField();
  expectSame("field");
  g = world().findComponent<CsGameManager>();
  ASSERT_NE(g, nullptr);
  g->reinforceOpen();
  frames(30);
  expectSame("field-reinforce");
  closePanels();
  g->AuraOpen();
  frames(30);
  expectSame("field-aura");
  closePanels();
  for (const char* panel : {"achievementPanel", "dimentinPanel", "PlanetPanel", "settingPanel", "storyPanel",
                            "leaderboardPanel", "exitPanel"}) {
    openPanel(panel);
    expectSame(std::string("field-") + panel);
    closePanels();
  }
  // a rewarded video playing over the field, short, so that it covers no later scene
  frames(40);  // the video has loaded
  ASSERT_NE(ads::adServices(world()).rewarded, nullptr);
  host->services().settings.videoSeconds = 1.0f;
  ads::adServices(world()).rewarded->show();
  frames(20);
  expectSame("field-video");
  seconds(1.5f);
  ASSERT_FALSE(ads::adServices(world()).local && ads::adServices(world()).local->playing());

  enterScene("Boss", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 7;
  });
  if (auto* c = world().findComponent<CsBossManager>())
    for (int i = 0; i < 40; ++i) {
      if (!c->bullets.empty()) c->attack();
      frames(1);
    }
  expectSame("boss");
  for (const char* panel : {"CelarPanel", "failPanel", "allClearPanel"})
    if (auto* p = find(panel)) {
      p->setActive(true);
      frames(1);
      expectSame(std::string("boss-") + panel);
      p->setActive(false);
    }

  enterScene("Stage", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
    u._pat1 = 300;
  });
  auto* st = world().findComponent<CsStageManager>();
  ASSERT_NE(st, nullptr);
  for (int i = 0; i < 40; ++i) {
    if (!st->bullets.empty()) st->attack();
    frames(1);
  }
  expectSame("stage");
  st->PatOpen();
  frames(30);
  expectSame("stage-pets");
  closePanels();
  for (const char* panel : {"relicPanel", "settingPanel", "storyPanel"}) {
    openPanel(panel);
    expectSame(std::string("stage-") + panel);
    closePanels();
  }

  enterScene("Avata", [](userInfo& u) { u.tutorial = 4; });
  frames(20);
  expectSame("wardrobe");
}

// The measure sees what a player would: a missing sprite, one two pixels off, and a
// turn stepped by 1.5 degrees on the largest planet (a turn cache of 64 steps is off
// by up to 2.8 degrees).
TEST_F(RenderPaths, TheMeasureCatchesMissingMovedAndSteppedSprites) {
  busyField();
  eng::GameObject* planet = largestTurning();
  ASSERT_NE(planet, nullptr);
  const Image ref = raster_->render(world());
  EXPECT_LE(compare(ref, raster_->render(world())).worst, 0.0);

  auto* sr = planet->getComponent<eng::SpriteRenderer>();
  sr->setEnabled(false);
  EXPECT_GT(compare(ref, raster_->render(world())).worst, kVisible) << "a planet left out";
  sr->setEnabled(true);

  // a shot, the smallest sprite in play
  eng::GameObject* shot = nullptr;
  for (eng::GameObject* o : world().objects())
    if (!o->destroyed() && o->activeInHierarchy() && o->tag == "bullet") shot = o;
  ASSERT_NE(shot, nullptr);
  shot->setActive(false);
  EXPECT_GT(compare(ref, raster_->render(world())).worst, kVisible) << "a shot left out";
  shot->setActive(true);

  const eng::Vec3 at = planet->worldPosition();
  planet->setWorldPosition({at.x + 2.0f / 72.0f, at.y, at.z});  // two pixels to the right
  EXPECT_GT(compare(ref, raster_->render(world())).worst, kVisible) << "a planet two pixels off";
  planet->setWorldPosition(at);

  planet->localRotationZ += 1.5f;
  EXPECT_GT(compare(ref, raster_->render(world())).worst, kVisible) << "a planet turned 1.5 degrees too far";
  planet->localRotationZ -= 1.5f;
  EXPECT_LE(compare(ref, raster_->render(world())).worst, 0.0);
}

}  // namespace
#endif
