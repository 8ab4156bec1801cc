// The clock of the running world as the timed sequences see it: game time in
// seconds (double, so it does not drift over hours) and the frame number.
#pragma once
#include <cstdint>

namespace eng {

class Clock {
 public:
  [[nodiscard]] static double now() noexcept { return now_; }
  [[nodiscard]] static uint64_t frame() noexcept { return frame_; }
  static void set(double now, uint64_t frame) noexcept {
    now_ = now;
    frame_ = frame;
  }

 private:
  static inline double now_ = 0;
  static inline uint64_t frame_ = 0;
};

}  // namespace eng
