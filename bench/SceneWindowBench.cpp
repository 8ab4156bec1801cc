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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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

}  // namespace
