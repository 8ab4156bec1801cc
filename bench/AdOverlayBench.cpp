// What the rewarded-video overlay costs a window frame: the boss dungeon drawn and
// run at 1280 x 720 without the overlay (arg 0) and with a video playing over it
// (arg 1: the dark panel, the animated video, the countdown, the bar, the close
// control). The difference of the two is the overlay's share.
//
//   Xvfb :99 -noreset -screen 0 1280x720x24 &
//   DISPLAY=:99 pi_bench --benchmark_filter=AdOverlay
//
// Without a display the benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/AdServices.h"
#include "boss/CsBossManager.h"
#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Log.h"
#include "bench/BenchHost.h"
#include "host/GameHost.h"
#include "sdl/Window.h"

namespace {

const bool kQuiet = (eng::setLogSink([](std::string_view) {}), true);
constexpr float kFrame = 1.0f / 60.0f;

void BM_AdOverlayFrame(benchmark::State& state) {
  static std::unique_ptr<front::Window> win;
  // an off-screen fallback would measure something else than a player's window
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  if (!win) {
    front::WindowOptions o;
    o.title = "Planet Idle bench";
    o.renderer = front::RendererChoice::Software;
    o.vsync = false;
    o.audio = false;
    std::string error;
    win = front::Window::open(o, &error);
    if (!win) {
      state.SkipWithError(("no display: " + error).c_str());
      return;
    }
  }
  const bool overlay = state.range(0) == 1;
  const auto dir = std::filesystem::temp_directory_path() / ("pi-bench-ad-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    GameHost host(benchHostOptions(dir));
    // one video that lasts the whole run (the settings are this game's own)
    host.services().settings.videoSeconds = 1e6f;
    host.boot();
    for (int i = 0; i < 40; ++i) host.frame(kFrame);  // the bridge's video has loaded
    userInfo u;
    u.tutorial = 4;
    Manager::instance->user = u;
    host.world().loadScene("Boss");
    host.frame(kFrame);
    // a quiet dungeon, the same in both runs
    host.world().findComponent<CsBossManager>()->playing = false;
    if (overlay) ads::adServices(host.world()).rewarded->show();
    host.frame(kFrame);
    win->painter().preload(host.world());
    win->pumpEvents(host.world());
    win->render(host.world());
    for (auto _ : state) {
      host.frame(kFrame);
      win->pumpEvents(host.world());
      win->render(host.world());
    }
    state.SetLabel(std::string(overlay ? "video playing" : "no video") + ", " + win->rendererName());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["overlay"] = ads::adServices(host.world()).local && ads::adServices(host.world()).local->playing() ? 1 : 0;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

BENCHMARK(BM_AdOverlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
