// The simulator's speed: an hour of the bot's play from a new game, as a ratio of
// game time to wall time.
//
//   build/pi_bench --benchmark_filter=Simulator --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "engine/Log.h"
#include "sim/Simulator.h"

namespace {

void BM_SimulatorHour(benchmark::State& state) {
  eng::setLogSink([](std::string_view) {});
  double game = 0, wall = 0;
  for (auto _ : state) {
    sim::Options o;
    o.hours = 1.0;
    const sim::Result r = sim::simulate(o);
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    game += r.gameSeconds;
    wall += r.wallSeconds;
  }
  state.counters["x_real_time"] = wall > 0 ? game / wall : 0.0;
  state.counters["s_per_game_hour"] = game > 0 ? wall / (game / 3600.0) : 0.0;
}
BENCHMARK(BM_SimulatorHour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
