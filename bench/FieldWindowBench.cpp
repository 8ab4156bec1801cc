// The planet field at full load drawn in the real window at 1280 x 720: frames per
// second with SDL's software renderer and with its GPU renderer (under Xvfb that is
// Mesa's OpenGL). Skips when there is no display.
//
//   Xvfb :99 -screen 0 1280x720x24 &
//   DISPLAY=:99 build/pi_bench --benchmark_filter=FieldWindow
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/FullField.h"
#include "sdl/Window.h"

namespace {

void BM_FieldWindowFrame(benchmark::State& state) {
  const bool software = state.range(0) == 0;
  front::WindowOptions wo;
  wo.renderer = software ? front::RendererChoice::Software : front::RendererChoice::Gl;
  wo.vsync = false;
  wo.audio = false;
  std::string error;
  auto window = front::Window::open(wo, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  FullField field(false);
  // warm up: every sprite painted, every text laid out once
  for (int i = 0; i < 30; ++i) {
    field.frame(false);
    window->render(field.world());
  }
  const auto t0 = std::chrono::steady_clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    window->pumpEvents(field.world());
    field.frame(false);
    window->render(field.world());
    ++frames;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["fps"] = s > 0 ? static_cast<double>(frames) / s : 0.0;
  state.SetLabel(window->rendererName() + " 1280x720, 110 planets, 50 shots");
}
BENCHMARK(BM_FieldWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
