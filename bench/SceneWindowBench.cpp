// The four frames a player's window must keep smooth, drawn in the real window at
// 1280 x 720: normal play in the planet field, the field at full load (110 planets,
// 50 shots, effects, texts), the boss fight and the stage fight, each with the
// game's software renderer (renderer:0) and SDL's OpenGL renderer (renderer:1; under
// Xvfb that is Mesa's, itself in software). Every frame runs the game too. Each run
// reports its mean frame; with repetitions the minimum, median and maximum of the
// runs, and the memory the window's pictures take. Skips when there is no display.
//
//   Xvfb :99 -noreset -screen 0 1280x720x24 &
//   DISPLAY=:99 build/pi_bench --benchmark_filter=WindowScene --benchmark_repetitions=5
//                              --benchmark_report_aggregates_only=true   (one line)
//
// WindowDrawThreads draws the full-load field in software with 1, 2, 4 and 8 threads.
// SdlSoftwareAnchor is the yardstick those frames are read against: 210 unturned
// sprites (80 x 80, alpha-blended, about 1.5 screens of pixels) over a cleared
// window, drawn by SDL's own software renderer and presented without OpenGL, as the
// game's software path presents. Run it in the same run, interleaved:
//
//   DISPLAY=:99 build/pi_bench --benchmark_filter='WindowDrawThreads|SdlSoftwareAnchor'
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/WindowScenes.h"
#include "sdl/PainterRaster.h"
#include "sdl/Window.h"

namespace {

void runScene(benchmark::State& state, int scene, front::RendererChoice renderer, int drawThreads) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  front::WindowOptions wo;
  wo.renderer = renderer;
  wo.vsync = false;
  wo.audio = false;
  wo.drawThreads = drawThreads;
  std::string error;
  auto window = front::Window::open(wo, &error);
  if (!window) {
    // said at once: a skipped repetition makes the benchmark library stop before it reports
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  Scene s = makeScene(scene);
  // warm: every picture painted, every text laid out
  window->painter().preload(s.world());
  window->painter().finishPainting();
  for (int i = 0; i < 30; ++i) {
    s.frame();
    window->render(s.world());
  }
  for (auto _ : state) {
    window->pumpEvents(s.world());
    s.frame();
    window->render(s.world());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // every picture the window keeps: sprites, corner discs and texts (of which texts_MiB)
  state.counters["pictures_MiB"] = static_cast<double>(window->painter().bytes()) / (1024.0 * 1024.0);
  state.counters["texts_MiB"] = static_cast<double>(window->painter().texts().bytes()) / (1024.0 * 1024.0);
  // and, in software, the copies of pictures drawn scaled (sampled once at that size)
  if (const auto* raster = dynamic_cast<const front::RasterTarget*>(&window->painter().target()))
    state.counters["scaled_MiB"] = static_cast<double>(raster->scaledBytes()) / (1024.0 * 1024.0);
  state.SetLabel(std::string(kSceneNames[scene]) + ", " + window->rendererName());
}

double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

void BM_WindowSceneFrame(benchmark::State& state) {
  runScene(state, static_cast<int>(state.range(0)),
           state.range(1) == 0 ? front::RendererChoice::Software : front::RendererChoice::Gl, 0);
}
BENCHMARK(BM_WindowSceneFrame)
    ->ArgNames({"scene", "renderer"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

void BM_WindowDrawThreads(benchmark::State& state) {
  runScene(state, 1, front::RendererChoice::Software, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WindowDrawThreads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

// A soft-edged disc of light blue, straight RGBA with alpha fading at its rim.
std::vector<uint32_t> anchorSprite(int side) {
  std::vector<uint32_t> px(static_cast<size_t>(side) * static_cast<size_t>(side));
  const float c = static_cast<float>(side) * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
      const float d = std::sqrt(dx * dx + dy * dy) / c;
      const auto a = static_cast<uint32_t>(std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 255.0f);
      px[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] =
          (a << 24) | (static_cast<uint32_t>(80 + x) << 16) | (static_cast<uint32_t>(120 + y) << 8) | 230u;
    }
  return px;
}

void BM_SdlSoftwareAnchor(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  // the window's frame goes to the screen as it is, not through an OpenGL texture
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  constexpr int kW = 1280, kH = 720, kSide = 80, kSprites = 210;
  SDL_Window* window = SDL_CreateWindow("Planet Idle anchor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_RendererInfo info{};
  std::string why;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name) != "software")
    why = std::string("no software renderer: ") + SDL_GetError();
  // a window framebuffer handed to OpenGL would have made the window an OpenGL one
  else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0)
    why = "the frame would be presented through OpenGL";
  SDL_Texture* texture = nullptr;
  if (why.empty()) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    const std::vector<uint32_t> px = anchorSprite(kSide);
    if (!texture || SDL_UpdateTexture(texture, nullptr, px.data(), kSide * 4) != 0 ||
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) != 0)
      why = std::string("no texture: ") + SDL_GetError();
  }
  if (!why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    state.SkipWithError(why.c_str());
  } else {
    int frame = 0;
    auto draw = [&] {
      ++frame;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      SDL_SetRenderDrawColor(renderer, 8, 5, 20, 255);
      SDL_RenderClear(renderer);
      for (int i = 0; i < kSprites; ++i) {
        // spread over the window in a grid, each swaying a little, none turned
        const int x = (i % 15) * 84 + static_cast<int>(std::lround(std::sin(frame * 0.05 + i) * 6.0));
        const int y = (i / 15) * 50 + static_cast<int>(std::lround(std::cos(frame * 0.04 + i) * 4.0));
        const SDL_Rect dst{x, y, kSide, kSide};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
      }
      SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < 30; ++i) draw();
    for (auto _ : state) draw();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string("SDL ") + info.name + ", presented without OpenGL");
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SdlSoftwareAnchor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

}  // namespace
