// The real headless loop: a game on its host, driven frame by frame at 60 Hz the way
// the scenario runner drives it, in the planet field with fire held (planets spawn,
// break and pay; numbers, sparks and the HUD move). Reports the mean frame and the
// ratio of game time to wall time.
//
//   build/pi_bench --benchmark_filter=HeadlessLoop --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/Log.h"
#include "headless/Scenario.h"
#include "bench/BenchHost.h"
#include "host/GameHost.h"

namespace {

const bool kQuietLoop = (eng::setLogSink([](std::string_view) {}), true);

void BM_HeadlessLoopFieldFireHeld(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("pi-bench-loop-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    GameHost host(benchHostOptions(dir));
    host.boot();
    std::ostringstream out, err;
    scenario::Runner runner(host, 60, out, err);
    // to the field past the tutorial, fire held, a few upgrades bought so that planets break
    std::istringstream script(
        "wait 0.1\nset record.tutorial 4\nwait 1.3\nclick introPages[0]\nclick introPages[1]\n"
        "click introPages[2]\nwait-until scene == Game 3\nset record._inc 40\nset record._per 20\n"
        "wait 0.1\ndown fireButton\nwait 20\n");
    if (runner.run(script, "loop") != scenario::Exit::Ok) {
      state.SkipWithError(err.str().c_str());
      return;
    }
    headless::HeadlessFrontEnd fe(60);
    const auto t0 = std::chrono::steady_clock::now();
    int64_t frames = 0;
    for (auto _ : state) {
      host::step(host, fe, 1.0f / 60.0f);
      ++frames;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["us_per_frame"] = frames ? wall * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["x_real_time"] = wall > 0 ? static_cast<double>(frames) / 60.0 / wall : 0.0;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HeadlessLoopFieldFireHeld)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
