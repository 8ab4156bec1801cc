// Frames a second of the window at 1280 x 720: about 300 sprites in motion (planets,
// turning projectiles, glows over a backdrop) and 60 texts written anew every frame,
// most with the same string and a few with a changing number, as the game's HUD does.
//
//   Xvfb :99 -noreset -screen 0 1280x720x24 &
//   DISPLAY=:99 pi_bench --benchmark_filter=Window
//
// renderer:0 draws with SDL's software renderer, renderer:1 with whatever SDL picks
// first; turning:1 also turns every sprite each frame (the software renderer's
// costliest case), turning:0 only moves them. Without a display the benchmarks are
// skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"
#include "sdl/Window.h"

namespace {

// Times whole frames of a synthetic scene drawn in a real window. The sprite functions describe
// pictures as stacked shapes, and Scene shares those descriptions among its moving objects and
// adds a grid of texts. Each timed iteration calls step() to change positions and strings, then
// pumps events and renders. Windows are kept between runs, one per renderer setting, while the
// Scene is built afresh for each run.
eng::Sprite planet(int kind) {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = "bench/planet/" + std::to_string(kind);
  d->width = d->height = 140;
  eng::Shape body;
  body.kind = eng::ShapeKind::Circle;
  body.r = 62;
  // Kinds 1 to 5 run from red 0.5 and blue 0.8 to red 0.9 and blue 0.4, so every channel stays
  // within 0 to 1.
  body.fill = {0.4f + 0.1f * static_cast<float>(kind), 0.5f, 0.9f - 0.1f * static_cast<float>(kind), 1};
  body.fill2 = {0.1f, 0.1f, 0.3f, 1};
  body.gradient = eng::Gradient::Radial;
  d->shapes.push_back(body);
  eng::Shape detail;
  detail.kind = kind % 2 ? eng::ShapeKind::Bands : eng::ShapeKind::Craters;
  detail.r = 60;
  detail.count = 9;
  detail.fill = {0.2f, 0.15f, 0.1f, 0.6f};
  detail.fill2 = {1, 0.9f, 0.8f, 0.6f};
  detail.seed = static_cast<uint32_t>(kind);
  d->shapes.push_back(detail);
  eng::Shape glow;
  glow.kind = eng::ShapeKind::Glow;
  glow.x = -20;
  glow.y = 20;
  glow.r = 40;
  glow.fill = {1, 1, 1, 0.3f};
  glow.fill2 = {1, 1, 1, 0};
  glow.blend = eng::Blend::Add;
  d->shapes.push_back(glow);
  return d;
}

eng::Sprite bullet() {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = "bench/bullet";
  d->width = 24;
  d->height = 48;
  eng::Shape core;
  core.kind = eng::ShapeKind::Rect;
  core.w = 10;
  core.h = 36;
  core.r = 5;
  core.fill = {1, 0.9f, 0.5f, 1};
  d->shapes.push_back(core);
  return d;
}

eng::Sprite light() {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = "bench/light";
  d->width = d->height = 64;
  eng::Shape g;
  g.kind = eng::ShapeKind::Glow;
  g.r = 32;
  g.fill = {0.4f, 0.8f, 1, 0.8f};
  g.fill2 = {0.4f, 0.8f, 1, 0};
  g.blend = eng::Blend::Add;
  d->shapes.push_back(g);
  return d;
}

eng::Sprite backdrop() {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = "bench/backdrop";
  d->width = 1280;
  d->height = 720;
  // At 72 pixels a unit the backdrop covers about 17.8 by 10 units, enough to hold the movers'
  // centres, which swing at most 8 and 4.5 units from the middle.
  d->pixelsPerUnit = 72;
  eng::Shape sky;
  sky.kind = eng::ShapeKind::Rect;
  sky.w = 1280;
  sky.h = 720;
  sky.fill = {0.08f, 0.05f, 0.2f, 1};
  sky.fill2 = {0.01f, 0.01f, 0.05f, 1};
  sky.gradient = eng::Gradient::Vertical;
  d->shapes.push_back(sky);
  eng::Shape stars;
  stars.kind = eng::ShapeKind::Stars;
  stars.count = 300;
  stars.seed = 4;
  d->shapes.push_back(stars);
  return d;
}

// The lists hold plain pointers to objects made in this scene's own world, so they must not be
// used after it is gone.
struct Scene {
  eng::World world;
  std::vector<eng::GameObject*> movers;
  std::vector<eng::Text*> texts;
  int frame = 0;
  bool turning = true;

  explicit Scene(bool turn) : turning(turn) {
    auto* bg = world.createObject("backdrop");
    auto* bgr = bg->addComponent<eng::SpriteRenderer>();
    bgr->sprite = backdrop();
    bgr->sortingOrder = -100;
    // Descriptions are made once and shared: the 60 planets use five of them, twelve movers to
    // each.
    const eng::Sprite kinds[5] = {planet(1), planet(2), planet(3), planet(4), planet(5)};
    const eng::Sprite shot = bullet(), glow = light();
    for (int i = 0; i < 299; ++i) {
      auto* o = world.createObject("mover");
      auto* sr = o->addComponent<eng::SpriteRenderer>();
      // 60 planets, 160 projectiles, 79 glows
      sr->sprite = i < 60 ? kinds[i % 5] : (i < 220 ? shot : glow);
      sr->sortingOrder = i < 60 ? 1 : 2;
      movers.push_back(o);
    }
    auto* canvas = world.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    canvas->addComponent<eng::RectTransform>()->size = {1280, 720};
    for (int i = 0; i < 60; ++i) {
      auto* o = world.createObject("text", canvas);
      // Five columns by twelve rows, from (-520, 330) for text 0 to (520, -242) for text 59. The
      // row relies on integer division, so i / 5 must stay inside the cast.
      o->localPosition = {-520.0f + 260.0f * static_cast<float>(i % 5), 330.0f - 52.0f * static_cast<float>(i / 5), 0};
      o->addComponent<eng::RectTransform>()->size = {250, 40};
      if (i % 10 == 0) {
        auto* img = o->addComponent<eng::Image>();
        img->color = {0.1f, 0.15f, 0.3f, 0.8f};
      }
      auto* t = o->addComponent<eng::Text>();
      t->fontSize = 24;
      t->outline = i % 2 == 0;
      texts.push_back(t);
    }
    // Gives every mover a place and every text a string before anything is preloaded or drawn.
    step();
  }

  // One frame of motion and HUD writing.
  void step() {
    ++frame;
    // Time comes from the frame count, not a clock, so a slow renderer draws the same sequence of
    // frames as a fast one.
    const float time = static_cast<float>(frame) / 60.0f;
    for (size_t i = 0; i < movers.size(); ++i) {
      const float k = static_cast<float>(i);
      eng::GameObject* o = movers[i];
      o->localPosition = {std::sin(time * 0.7f + k) * 8.0f, std::cos(time * 0.9f + k * 1.3f) * 4.5f, 0};
      // A turn of 1.5 degrees a frame, with neighbours 10 degrees apart.
      if (turning) o->localRotationZ = time * 90.0f + k * 10.0f;
    }
    // Texts 3, 13 and so on to 53 change: 1234574 at frame 1, 1234581 at frame 2. The other 54
    // include their index, so they differ from each other but not between frames.
    for (size_t i = 0; i < texts.size(); ++i) {
      // most texts get the same string again every frame; every tenth a new number
      if (i % 10 == 3)
        texts[i]->text = "골드 : " + std::to_string(1234567 + frame * 7);
      else
        texts[i]->text = "공격력 : 1,234 (30%) #" + std::to_string(i);
    }
  }
};

void BM_WindowFrame(benchmark::State& state) {
  // The library may call this function several times per setting, so an opened window is reused. A
  // failed open leaves the slot null and the next call tries again.
  static std::unique_ptr<front::Window> windows[2];
  const int which = static_cast<int>(state.range(0));
  std::unique_ptr<front::Window>& win = windows[which];
  if (!win) {
    front::WindowOptions o;
    o.title = "Planet Idle bench";
    o.renderer = which == 0 ? front::RendererChoice::Software : front::RendererChoice::Gl;
    // Waiting for the display's refresh would cap the measured rate.
    o.vsync = false;
    o.audio = false;
    std::string error;
    win = front::Window::open(o, &error);
    if (!win) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  Scene scene(state.range(1) != 0);
  win->painter().preload(scene.world);
  // the first frame lays out every text
  win->pumpEvents(scene.world);
  // Drawn outside the timed loop, so first-frame costs stay out of the result.
  win->render(scene.world);
  // The window outlives a run and its count carries on, so only the difference from here belongs
  // to this run.
  const int rendersBefore = win->painter().texts().renders();
  for (auto _ : state) {
    scene.step();
    win->pumpEvents(scene.world);
    win->render(scene.world);
  }
  const auto viewport = win->viewport();
  state.SetLabel(win->rendererName() + " " + std::to_string(viewport.w) + "x" + std::to_string(viewport.h));
  // One iteration is one frame, so iterations divided by elapsed time gives frames a second.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["text_layouts_per_frame"] =
      static_cast<double>(win->painter().texts().renders() - rendersBefore) / static_cast<double>(state.iterations());
}

// Runs all four pairs of renderer and turning. Wall-clock time is used so that time spent waiting
// outside this thread's CPU work counts too.
BENCHMARK(BM_WindowFrame)
    ->ArgNames({"renderer", "turning"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
