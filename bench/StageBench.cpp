// One frame of the stage, headless, at full load: all 50 projectiles sent off and
// striking the monster (numbers, sparks, shakes), hold fire, a pet's buy button held
// with the pet panel open, three pets circling, a regeneration number rising, and
// the ad timer step counting and saving the record. Variants: a kill on every frame
// (next monster, pet strike, leather, leaderboard, save), and the ending's sinking
// with its repeating bursts.
//
//   build/pi_bench --benchmark_filter=Stage --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "bench/StageRoom.h"

namespace {

void StageFrameFight(benchmark::State& state) {
  StageRoom room(Load::Fight);
  for (int i = 0; i < 120; ++i) room.frame();
  for (auto _ : state) room.frame();
}
BENCHMARK(StageFrameFight)->Unit(benchmark::kMicrosecond);

void StageFrameKillEveryFrame(benchmark::State& state) {
  StageRoom room(Load::KillEveryFrame);
  for (int i = 0; i < 120; ++i) room.frame();
  for (auto _ : state) room.frame();
}
BENCHMARK(StageFrameKillEveryFrame)->Unit(benchmark::kMicrosecond);

void StageFrameEnding(benchmark::State& state) {
  StageRoom room(Load::Ending);
  for (int i = 0; i < 30; ++i) room.frame();
  for (auto _ : state) room.frame();
}
BENCHMARK(StageFrameEnding)->Unit(benchmark::kMicrosecond);

}  // namespace
