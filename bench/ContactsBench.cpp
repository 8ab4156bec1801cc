// One physics step's pair search on the field's load: shots climbing in a few
// columns, planets drifting across, now and then a box. Reports nanoseconds a step,
// and the same for testing every pair, the way the step did it before it grouped and
// swept.
//
//   build/pi_bench --benchmark_filter=Contacts --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "engine/Overlaps.h"

namespace {

std::vector<eng::Body> fieldLoad(int shots, int planets, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  static const int owners[512] = {};
  std::vector<eng::Body> bodies;
  const int total = shots + planets;
  for (int i = 0; i < total; ++i) {
    eng::Body b;
    b.owner = &owners[i % 512];
    // the planets spread evenly through the attach order, as pools fill
    const bool planet = (i + 1) * planets / total != i * planets / total;
    if (planet) {
      b.layer = 2;
      b.mask = 4;
      b.shape = {true, u(rng) * 6 - 3, u(rng) * 8 - 2, 0, 0, 0.36f + 0.4f * u(rng)};
    } else {
      b.layer = 4;
      b.mask = 2;
      b.shape = {true, -1.5f + static_cast<float>(i % 3) * 1.5f, u(rng) * 10 - 4, 0, 0, 0.14f};
    }
    bodies.push_back(b);
  }
  return bodies;
}

void BM_ContactsStep(benchmark::State& state) {
  const auto bodies = fieldLoad(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 3);
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (auto _ : state) {
    eng::overlappingPairs(bodies, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pairs"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ContactsStep)->Args({19, 6})->Args({80, 20})->Args({300, 60});

void BM_ContactsEveryPair(benchmark::State& state) {
  const auto bodies = fieldLoad(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 3);
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (auto _ : state) {
    out.clear();
    for (uint32_t i = 0; i < bodies.size(); ++i)
      for (uint32_t j = i + 1; j < bodies.size(); ++j)
        if (eng::canMeet(bodies[i], bodies[j]) && eng::overlap(bodies[i].shape, bodies[j].shape)) out.emplace_back(i, j);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["pairs"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ContactsEveryPair)->Args({19, 6})->Args({80, 20})->Args({300, 60});

}  // namespace
