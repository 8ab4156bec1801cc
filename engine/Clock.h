// The clock of a running world as its timed sequences see it: game time in seconds
// (double, so it does not drift over hours) and the frame number. Between frames it
// names the frame just run, so a sequence started now waits for the next one.
#pragma once
#include <cstdint>

namespace eng {

// How far short of its time a wait or a tween may be and still count as done. Frame
// steps are floats: 25 steps of 0.02 s come to 0.49999999 s, yet at 50 frames a second
// a half-second wait must end on the 25th frame. The shortfall grows by about 4.5e-10 s
// a frame there, so a microsecond covers waits of 40 s (the game's are a few seconds),
// and it is far below any frame.
inline constexpr double kTimeSlack = 1e-6;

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
