// From launching the game to its first full frame in the window, as a player waits
// for it: the game is started as its own process with a fresh data folder and timed
// until it logs that the window showed its first frame with every picture in it
// (first_frame_ms: its first frame at all; waited_for_pictures_ms: how long the frames
// until the full one waited for pictures still being painted, the cost of painting
// them that the player sees). renderer:0 draws with the game's software renderer,
// renderer:1 with OpenGL. kept:0 starts in a fresh data folder each time, kept:1 in a
// folder an earlier launch left, its pictures kept (a player's start after the
// first). Skips without a display.
//
//   Xvfb :99 -noreset -screen 0 1280x720x24 &
//   DISPLAY=:99 build/pi_bench --benchmark_filter=StartToFirstFrame --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// What a launch showed, in seconds from the start of the process; negative when it
// did not show it.
struct Launch {
  double firstFrame = -1;  // the window's first frame, with or without every picture
  double fullFrame = -1;   // its first frame with every picture
  double waitedMs = -1;    // how long the frames until then waited for pictures
};

// Launches the game and reads its standard error until it logs its first full frame,
// or ends, or stays silent for five seconds; then, before the game is stopped, waits
// until `ready` holds (up to ten seconds).
Launch launch(const std::vector<std::string>& args, const std::function<bool()>& ready = {}) {
  Launch out;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return out;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipeFds[1]);
  const std::string first = "window: first frame shown", full = "window: first full frame shown (";
  std::string seen;
  while (rc == 0) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[4096];
    const ssize_t n = read(pipeFds[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.firstFrame < 0 && seen.find(first) != std::string::npos) out.firstFrame = now;
    if (const size_t at = seen.find(full); at != std::string::npos && seen.find(" ms", at) != std::string::npos) {
      out.fullFrame = now;
      out.waitedMs = std::atof(seen.c_str() + at + full.size());
      break;
    }
  }
  close(pipeFds[0]);
  if (rc == 0 && ready && out.fullFrame >= 0)
    for (int i = 0; i < 1000 && !ready(); ++i) usleep(10000);
  if (rc == 0) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return out;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("pi-bench-launch-" + std::to_string(getpid()));
  const std::string renderer = state.range(0) == 0 ? "software" : "gl";
  const bool kept = state.range(1) != 0;
  const std::vector<std::string> args{PI_GAME_BINARY, "--renderer", renderer, "--data-dir", dir.string()};
  if (kept) {
    // a first launch, kept until it has written its pictures
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const char* file = renderer == "software" ? "pictures.cache" : "pictures-gpu.cache";
    launch(args, [&] { return std::filesystem::exists(dir / file); });
  }
  Launch last;
  for (auto _ : state) {
    if (!kept) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
    }
    last = launch(args);
    if (last.fullFrame < 0) {
      state.SkipWithError("the game showed no frame");
      break;
    }
    state.SetIterationTime(last.fullFrame);
  }
  std::filesystem::remove_all(dir);
  // the time is the first full frame; with one launch a run, these are that launch's
  state.counters["first_frame_ms"] = last.firstFrame * 1000.0;
  state.counters["waited_for_pictures_ms"] = last.waitedMs;
  state.SetLabel(renderer + (kept ? ", pictures kept" : ""));
}
double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// one launch a run: with repetitions, the minimum, median and maximum of the launches
BENCHMARK(BM_StartToFirstFrame)
    ->ArgNames({"renderer", "kept"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

}  // namespace
