// The four frames of the window benchmark (bench/WindowScenes.h: the normal field,
// the full-load field, the boss fight, the stage fight), drawn on the page's canvas
// every animation frame: how many frames a second the browser shows, and what a
// frame costs the game and its drawing.
//
// bench/web/scene.html?scene=0..3&seconds=S&renderer=software|gl|auto reports through
// window.sceneBench = {scene, fps, frames, median_ms, p99_ms, renderer, heap_mb}:
// besides the frames, the heap in use after the warm-up and every ten seconds (flat
// when nothing leaks).
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/WindowScenes.h"
#include "web/BrowserFrontEnd.h"

EM_JS(void, reportBench,
      (const char* scene, double frames, double seconds, double median, double p99, const char* renderer,
       const double* heap, int n),
      {
        var mb = [];
        for (var i = 0; i < n; ++i) mb.push(HEAPF64[(heap >> 3) + i] / 1048576);
        window.sceneBench = {scene: UTF8ToString(scene), fps: frames / seconds, frames: frames, median_ms: median,
                             p99_ms: p99, renderer: UTF8ToString(renderer), heap_mb: mb};
      });

EM_JS(void, reportFailure, (const char* error), { window.sceneBench = {error: UTF8ToString(error)}; });

namespace {

struct SceneBench {
  std::unique_ptr<web::BrowserFrontEnd> front;
  Scene scene;
  int which = 1;
  double seconds = 10;
  double start = 0;
  std::vector<double> heap;  // bytes in use, every ten seconds
  std::vector<double> work;
};

SceneBench* bench = nullptr;

void frame() {
  const double t0 = emscripten_get_now();
  if (bench->start == 0) {
    bench->start = t0;
    bench->heap.push_back(static_cast<double>(mallinfo().uordblks));
    bench->work.reserve(1 << 16);
  }
  bench->scene.frame();
  bench->front->present(bench->scene.world());
  bench->work.push_back(emscripten_get_now() - t0);
  const double elapsed = (emscripten_get_now() - bench->start) / 1000.0;
  if (elapsed >= 10.0 * static_cast<double>(bench->heap.size()))
    bench->heap.push_back(static_cast<double>(mallinfo().uordblks));
  if (elapsed < bench->seconds) return;
  bench->heap.push_back(static_cast<double>(mallinfo().uordblks));
  std::vector<double> sorted = bench->work;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  const std::string renderer = bench->front->window().rendererName();
  reportBench(kSceneNames[bench->which], static_cast<double>(bench->work.size()), elapsed, median, p99,
              renderer.c_str(), bench->heap.data(), static_cast<int>(bench->heap.size()));
  emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  bench = new SceneBench();
  front::RendererChoice renderer = front::RendererChoice::Auto;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--renderer") renderer = front::parseRendererChoice(argv[i + 1]).value_or(front::RendererChoice::Auto);
    if (a == "--seconds") bench->seconds = std::clamp(std::atof(argv[i + 1]), 1.0, 3600.0);
    if (a == "--scene") bench->which = std::clamp(std::atoi(argv[i + 1]), 0, 3);
  }
  std::string error;
  bench->front = web::BrowserFrontEnd::open(renderer, &error);
  if (!bench->front) {
    reportFailure(error.c_str());
    return 0;
  }
  bench->scene = makeScene(bench->which);
  // warm: the pools are in use and every picture is painted
  for (int i = 0; i < 30; ++i) {
    bench->scene.frame();
    bench->front->present(bench->scene.world());
  }
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
