// The clock of a running world as its timed sequences see it: game time in seconds
// (double, so it does not drift over hours) and the frame number. Between frames it
// names the frame just run, so a sequence started now waits for the next one.
#pragma once
#include <cstdint>

namespace eng {

class Clock {
 public:
  [[nodiscard]] double now() const noexcept { return now_; }
  [[nodiscard]] uint64_t frame() const noexcept { return frame_; }
  void set(double now, uint64_t frame) noexcept {
    now_ = now;
    frame_ = frame;
  }

 private:
  double now_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace eng
