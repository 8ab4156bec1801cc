// Entering a scene for the first time in the window at 1280 x 720: the game boots
// into its splash, then loads the scene, and every frame from then on is timed
// (the scene's building, its frame and the window's drawing) until its pictures
// have all been shown. Reports the longest of those frames and how many frames
// passed before the first one with every picture in it, the longest the screen
// kept one picture (screen_held_ms) and how many frames it showed with a picture or
// a text missing (shown_lacking). renderer:0 is the game's
// software renderer, renderer:1 OpenGL; kept:1 enters with the pictures an earlier
// entry kept in the data folder (a player's second game). Skips without a display.
//
//   Xvfb :99 -noreset -screen 0 1280x720x24 &
//   DISPLAY=:99 build/pi_bench --benchmark_filter=SceneEntry --benchmark_repetitions=5
//                              --benchmark_report_aggregates_only=true   (one line)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "bench/BenchHost.h"
#include "host/GameHost.h"
#include "sdl/Window.h"

namespace {

const bool kQuiet = (eng::setLogSink([](std::string_view) {}), true);

const char* const kScenes[4] = {"Game", "Boss", "Stage", "Avata"};

void BM_SceneEntryFrames(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  const char* scene = kScenes[state.range(0)];
  const auto dir = std::filesystem::temp_directory_path() / ("pi-bench-entry-" + std::to_string(getpid()));
  double longestAll = 0, splashAll = 0, heldAll = 0;
  int untilFullAll = 0, lackingAll = 0;
  const bool kept = state.range(2) != 0;
  // a fresh folder, or one that keeps the pictures an earlier entry painted
  const auto freshFolder = [&] {
    if (!kept) {
      std::filesystem::remove_all(dir);
      return;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
      if (f.path().filename().string().rfind("pictures", 0) != 0) std::filesystem::remove_all(f.path(), ec);
  };
  // an entry, its frames timed into the counters when `timing`
  const auto enter = [&](bool timing) {
    double longest = 0, splashLongest = 0, held = 0;
    int untilFull = 0, lacking = 0;
    freshFolder();
    GameHost host(benchHostOptions(dir));
    host.boot();
    front::WindowOptions wo;
    wo.renderer = state.range(1) == 0 ? front::RendererChoice::Software : front::RendererChoice::Gl;
    wo.vsync = false;
    wo.audio = false;
    if (kept) {
      wo.pictureFolder = dir;
      wo.pictureBuild = "scene-entry-bench";
    }
    std::string error;
    auto window = front::Window::open(wo, &error, &host.world());
    if (!window) {
      // said at once: a skipped repetition makes the benchmark library stop before it reports
      std::fprintf(stderr, "no window: %s\n", error.c_str());
      state.SkipWithError(("no window: " + error).c_str());
      return false;
    }
    auto timed = [&] {
      const auto t0 = std::chrono::steady_clock::now();
      window->pumpEvents(host.world());
      host.frame(1.0f / 60.0f);
      window->render(host.world());
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < 60; ++i) splashLongest = std::max(splashLongest, timed());
    userInfo u;
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
    Manager::instance->user = u;
    host.world().loadScene(scene);
    int frames = 0;
    bool full = false;
    double sinceShown = 0;
    for (; frames < 300 && !(full && frames >= 30); ++frames) {
      const double ms = timed();
      longest = std::max(longest, ms);
      // how long the screen kept one picture, and pictures shown with something missing
      sinceShown += ms;
      if (window->shownLast()) {
        held = std::max(held, sinceShown);
        sinceShown = 0;
        if (window->painter().missing() > 0) ++lacking;
      }
      if (!full && window->painter().leftOut() == 0) {
        full = true;
        untilFull = std::max(untilFull, frames + 1);
      }
    }
    if (timing) {
      longestAll = std::max(longestAll, longest);
      splashAll = std::max(splashAll, splashLongest);
      heldAll = std::max(heldAll, held);
      untilFullAll = std::max(untilFullAll, untilFull);
      lackingAll += lacking;
    }
    return true;
  };
  // the pictures kept by a first entry, whose window saves them as it closes
  if (kept && !enter(false)) return;
  for (auto _ : state)
    if (!enter(true)) break;
  std::filesystem::remove_all(dir);
  const double longest = longestAll, splashLongest = splashAll, held = heldAll;
  const int untilFull = untilFullAll, lacking = lackingAll;
  state.counters["longest_ms"] = longest;
  state.counters["splash_longest_ms"] = splashLongest;
  state.counters["frames_to_full"] = untilFull;
  state.counters["screen_held_ms"] = held;
  state.counters["shown_lacking"] = lacking;
  state.SetLabel(std::string(scene) + (state.range(1) == 0 ? ", software" : ", opengl") +
                 (kept ? ", pictures kept" : ""));
}
double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_SceneEntryFrames)
    ->ArgNames({"scene", "renderer", "kept"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

}  // namespace
