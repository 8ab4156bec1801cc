// The full-load planet field of the desktop's field benchmark (bench/FullField.h),
// drawn on the page's canvas every animation frame: how many frames a second the
// browser shows, and what a frame costs the game and its drawing.
//
// bench/web/field.html?seconds=S[&renderer=software] reports through
// window.fieldBench = {fps, frames, median_ms, p99_ms, renderer, heap_mb}: besides the
// frames, the heap in use after the warm-up and every ten seconds (flat when nothing
// leaks).
#include <emscripten.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/FullField.h"
#include "web/BrowserFrontEnd.h"

EM_JS(void, reportBench,
      (double frames, double seconds, double median, double p99, const char* renderer, const double* heap, int n),
      {
        var mb = [];
        for (var i = 0; i < n; ++i) mb.push(HEAPF64[(heap >> 3) + i] / 1048576);
        window.fieldBench = {fps: frames / seconds, frames: frames, median_ms: median, p99_ms: p99,
                             renderer: UTF8ToString(renderer), heap_mb: mb};
      });

EM_JS(void, reportFailure, (const char* error), { window.fieldBench = {error: UTF8ToString(error)}; });

namespace {

struct FieldBench {
  std::unique_ptr<web::BrowserFrontEnd> front;
  std::unique_ptr<FullField> field;
  double seconds = 10;
  double start = 0;
  std::vector<double> heap;  // bytes in use, every ten seconds
  std::vector<double> work;
};

FieldBench* bench = nullptr;

void frame() {
  const double t0 = emscripten_get_now();
  if (bench->start == 0) {
    bench->start = t0;
    bench->heap.push_back(static_cast<double>(mallinfo().uordblks));
    bench->work.reserve(1 << 16);
  }
  bench->field->frame(false);
  bench->front->present(bench->field->world());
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
  reportBench(static_cast<double>(bench->work.size()), elapsed, median, p99, renderer.c_str(), bench->heap.data(),
              static_cast<int>(bench->heap.size()));
  emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  bench = new FieldBench();
  bool software = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--software") software = true;
    if (a == "--seconds" && i + 1 < argc) bench->seconds = std::max(1.0, std::atof(argv[++i]));
  }
  std::string error;
  bench->front = web::BrowserFrontEnd::open(software, &error);
  if (!bench->front) {
    reportFailure(error.c_str());
    return 0;
  }
  bench->field = std::make_unique<FullField>(false);
  // warm: the pools are in use and every picture is painted
  for (int i = 0; i < 30; ++i) {
    bench->field->frame(false);
    bench->front->present(bench->field->world());
  }
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
