// From launching the game to its first full frame in the window, as a player waits
// for it: the game is started as its own process with a fresh data folder and timed
// until it logs that the window showed its first frame with every picture in it. renderer:0 draws with the
// game's software renderer, renderer:1 with OpenGL. Skips without a display.
//
//   Xvfb :99 -screen 0 1280x720x24 &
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
#include <string>
#include <vector>

extern char** environ;

namespace {

// Launches the game and waits for `line` on its standard error; the seconds it took,
// or a negative number when the game ended or stayed silent for five seconds.
double launchUntil(const std::vector<std::string>& args, const std::string& line) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  double seconds = -1;
  std::string seen;
  while (rc == 0) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(line) != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      break;
    }
  }
  close(out[0]);
  if (rc == 0) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return seconds;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("pi-bench-launch-" + std::to_string(getpid()));
  const std::string renderer = state.range(0) == 0 ? "software" : "gl";
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const double s = launchUntil({PI_GAME_BINARY, "--renderer", renderer, "--data-dir", dir.string()},
                                 "window: first full frame shown");
    if (s < 0) {
      state.SkipWithError("the game showed no frame");
      break;
    }
    state.SetIterationTime(s);
  }
  std::filesystem::remove_all(dir);
  state.SetLabel(renderer);
}
double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

// one launch a run: with repetitions, the minimum, median and maximum of the launches
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("renderer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

}  // namespace
