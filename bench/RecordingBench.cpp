// Recordings of play: the size of an hour's recording and the speed of its replay.
// An hour of the planet field with fire held, a tap on the canvas every ten seconds,
// recorded on a real host, at a script's fixed step (range 0) and with a player's
// frame times, which differ in their last bits from frame to frame as the window
// measures them (range 1: 1/60 s give or take a millisecond); then the same hour
// replayed from the file. Reports the recording's bytes and the replay's ratio of
// game time to wall time.
//
//   build/pi_bench --benchmark_filter=Recording
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "bench/BenchHost.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "headless/Scenario.h"
#include "host/GameHost.h"
#include "host/Input.h"
#include "host/Recorder.h"
#include "host/Replay.h"

namespace {

const bool kQuietRecording = (eng::setLogSink([](std::string_view) {}), true);

constexpr int kHourFrames = 3600 * 60;

std::filesystem::path benchDir(const char* name) {
  auto d = std::filesystem::temp_directory_path() / ("pi-bench-rec-" + std::string(name) + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  return d;
}

// Records the hour; the file's bytes.
std::string recordHour(bool playerTimes) {
  std::string bytes;
  const auto dir = benchDir("record");
  {
    HostOptions o = benchHostOptions(dir);
    o.recordFps = playerTimes ? 0 : 60;
    o.recorder = std::make_shared<host::Recorder>([&bytes](std::string_view b) {
      bytes.append(b);
      return true;
    });
    GameHost game(o);
    game.boot();
    std::ostringstream out, err;
    scenario::Runner runner(game, 60, out, err);
    std::istringstream script(
        "wait 0.1\nset record.tutorial 4\nwait 1.3\nclick introPages[0]\nclick introPages[1]\n"
        "click introPages[2]\nwait-until scene == Game 3\nwait 0.1\ndown fireButton\n");
    if (runner.run(script, "hour") != scenario::Exit::Ok) return {};
    eng::Random jitter(7);
    for (int f = 0; f < kHourFrames; ++f) {
      if (f % 600 == 0) {
        auto scope = game.enter();
        (void)host::applyInput(game.world(), {eng::InputEvent::Kind::PointerDown, {300, 200}});
        (void)host::applyInput(game.world(), {eng::InputEvent::Kind::PointerUp, {300, 200}});
      }
      const float dt = playerTimes ? 1.0f / 60.0f + (jitter.value() - 0.5f) * 0.002f : 1.0f / 60.0f;
      game.frame(dt);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return bytes;
}

void BM_RecordingAnHour(benchmark::State& state) {
  std::string bytes;
  for (auto _ : state) bytes = recordHour(state.range(0) != 0);
  if (bytes.empty()) {
    state.SkipWithError("the opening did not reach the field");
    return;
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_RecordingAnHour)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RecordingReplayAnHour(benchmark::State& state) {
  const std::string bytes = recordHour(state.range(0) != 0);
  std::string why;
  const auto rec = host::rec::decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &why);
  if (!rec) {
    state.SkipWithError(why.c_str());
    return;
  }
  double wall = 0, game = 0;
  bool same = true;
  for (auto _ : state) {
    const auto dir = benchDir("replay");
    {
      HostOptions o = benchHostOptions(dir);
      o.seed = rec->header.seed;
      auto r = std::make_shared<host::Replay>(*rec);
      o.replay = r;
      GameHost g(o);
      const auto t0 = std::chrono::steady_clock::now();
      g.boot();
      while (r->step(g)) {
      }
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      game += g.world().time();
      same = same && r->divergence().empty();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  if (!same) state.SkipWithError("the replay left the recording");
  state.counters["x_real_time"] = wall > 0 ? game / wall : 0.0;
}
BENCHMARK(BM_RecordingReplayAnHour)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
