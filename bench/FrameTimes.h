// Wall-clock times of the frames a scene benchmark measures, reported as the median,
// the 99th percentile and the median's share of a 60 Hz frame.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace {

class FrameTimes {
 public:
  explicit FrameTimes(size_t expected) { ms_.reserve(expected); }

  // Runs one frame and keeps how long it took.
  template <class Frame>
  void time(Frame&& frame) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    ms_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  [[nodiscard]] size_t count() const noexcept { return ms_.size(); }

  // Counters median_ms, p99_ms and of_60Hz_frame.
  void report(benchmark::State& state) {
    std::sort(ms_.begin(), ms_.end());
    const double median = ms_.empty() ? 0.0 : ms_[ms_.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = ms_.empty() ? 0.0 : ms_[std::min(ms_.size() - 1, ms_.size() * 99 / 100)];
    state.counters["of_60Hz_frame"] = median / (1000.0 / 60.0);
  }

 private:
  std::vector<double> ms_;
};

}  // namespace
