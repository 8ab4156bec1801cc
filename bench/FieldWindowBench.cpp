// The full-load field drawn by the game's software renderer at three window sizes,
// on ONE thread and without a window (so no display is needed): 1280 x 720 (the
// layouts' own size), 1920 x 1080 and 2401 x 1081 (a phone at its pixel ratio,
// bars at the sides). A frame's drawing should grow with its pixels, not faster.
// The game's own frame runs between draws but is not timed.
//
//   build/pi_bench --benchmark_filter=FieldFrameAtSize --benchmark_repetitions=5
//
// Instructions a frame, repeatable on a busy machine (the drawing is all inside
// drawFieldFrame; divide its inclusive count by its calls):
//
//   valgrind --tool=callgrind --toggle-collect='*drawFieldFrame*'
//            build/pi_bench --benchmark_filter='FieldFrameAtSize/width:1920/' --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/FullField.h"
#include "sdl/Fonts.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"
#include "sdl/PainterRaster.h"

namespace {

// One frame's drawing, kept out of line so that a profiler can count it alone.
[[gnu::noinline]] void drawFieldFrame(front::Painter& painter, front::RasterTarget& target, const eng::World& world,
                                      std::vector<uint32_t>& pixels, int w, int h) {
  target.begin(pixels.data(), w, h, w * 4);
  painter.draw(world, front::letterbox(w, h));
  target.end();
  painter.endFrame();
}

void BM_FieldFrameAtSize(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  static front::Fonts fonts;
  front::RasterTarget target(1);
  front::PainterOptions po;
  po.paintThreads = 0;
  front::Painter painter(target, fonts, po);
  FullField field(false);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  // warm: every picture painted, every text laid out
  painter.preload(field.world());
  painter.finishPainting();
  for (int i = 0; i < 30; ++i) {
    field.frame(false);
    drawFieldFrame(painter, target, field.world(), pixels, w, h);
  }
  double ms = 0;
  for (auto _ : state) {
    field.frame(false);
    const auto t0 = std::chrono::steady_clock::now();
    drawFieldFrame(painter, target, field.world(), pixels, w, h);
    const auto t1 = std::chrono::steady_clock::now();
    const double took = std::chrono::duration<double>(t1 - t0).count();
    ms += took * 1000.0;
    state.SetIterationTime(took);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = frames > 0 ? ms / frames : 0.0;
  state.counters["sprites_painted"] = static_cast<double>(painter.spritesPainted());
  state.counters["pictures_MiB"] = static_cast<double>(painter.bytes()) / (1024.0 * 1024.0);
  // the pixels the last frame sampled (scaled or turned pictures), in frames' worth
  state.counters["sampled_frames"] =
      static_cast<double>(target.counts().sampledPixels) / (static_cast<double>(w) * static_cast<double>(h));
  // copies of the pictures drawn scaled, sampled once at the size they are drawn
  state.counters["scaled_copies"] = static_cast<double>(target.scaledCopies());
  state.counters["scaled_MiB"] = static_cast<double>(target.scaledBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FieldFrameAtSize)
    ->ArgNames({"width", "height"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({2401, 1081})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

}  // namespace
