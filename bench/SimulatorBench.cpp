// The simulator's speed: an hour of the bot's play from a new game, as a ratio of
// game time to wall time.
//
// Each round is one hour of play; the rounds' least, median and greatest ratio come
// after them (the goal holds in every round, so the least is the one to read):
//
//   build/pi_bench --benchmark_filter=Simulator
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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
double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_SimulatorHour)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

}  // namespace
