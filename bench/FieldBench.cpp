// One frame of the planet field at full load, headless: every planet of every pool in
// flight (110), all 50 projectiles in flight and entering planets on every physics
// step, hit effects and floating numbers taken and returned, and the HUD, upgrade
// panel and achievement list rewritten as every frame does.
//
//   build/pi_bench --benchmark_filter=Field --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Each run reports the median frame (median_ms) and its share of a 16.7 ms frame
// (of_60Hz_frame). The second benchmark adds the four running cooldown timers, which
// save the record to the store four times a frame.
#include <benchmark/benchmark.h>

#include "bench/FrameTimes.h"
#include "bench/FullField.h"

namespace {

void runField(benchmark::State& state, bool fileStore, bool timers) {
  FullField field(fileStore);
  for (int i = 0; i < 30; ++i) field.frame(timers);  // warm: the pools are in use
  const double hitsBefore = field.hits();
  FrameTimes times(4096);
  for (auto _ : state) times.time([&] { field.frame(timers); });
  times.report(state);
  state.counters["planets"] = static_cast<double>(field.planetsInFlight());
  // no critical hits at this level, so every hit takes the same
  state.counters["hits_per_frame"] =
      times.count() == 0 ? 0.0 : (field.hits() - hitsBefore) / static_cast<double>(times.count());
}

void BM_FieldFrameFullLoad(benchmark::State& state) { runField(state, false, false); }
BENCHMARK(BM_FieldFrameFullLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FieldFrameFullLoadTimersSaving(benchmark::State& state) { runField(state, true, true); }
BENCHMARK(BM_FieldFrameFullLoadTimersSaving)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
