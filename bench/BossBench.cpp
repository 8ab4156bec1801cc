// One frame of the boss dungeon, headless: all 50 projectiles in flight while the
// boss's death chain runs (bursts shown one after another, the repeating death
// shake, the fight over so the projectiles fly through), and for comparison a frame
// of the fight itself with every projectile striking the boss (numbers, sparks,
// shake and the boss dungeon's timer step saving the record).
//
//   build/pi_bench --benchmark_filter=Boss --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BossRoom.h"
#include "bench/FrameTimes.h"

namespace {

void runBoss(benchmark::State& state, bool dying) {
  BossRoom room(dying);
  for (int i = 0; i < 90; ++i) room.frame();  // warm: the pools and the chain are in use
  FrameTimes times(8192);
  size_t flying = 0;
  for (auto _ : state) {
    times.time([&] { room.frame(); });
    flying = std::max(flying, room.inFlight());
  }
  times.report(state);
  state.counters["in_flight_max"] = static_cast<double>(flying);
  state.counters["boss_sequences"] = static_cast<double>(room.sequences());
}

void BM_BossFrameDeathChain50Shots(benchmark::State& state) { runBoss(state, true); }
BENCHMARK(BM_BossFrameDeathChain50Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BossFrameFight50Shots(benchmark::State& state) { runBoss(state, false); }
BENCHMARK(BM_BossFrameFight50Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
