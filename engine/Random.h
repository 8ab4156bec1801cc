// One seedable random stream with the game's draws.
#pragma once
#include <cstdint>

#include "engine/Math.h"

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  // An integer from lo up to but not including hi; lo when hi <= lo.
  int range(int lo, int hi);
  // A float from lo to hi, both included.
  float range(float lo, float hi);
  // A float from 0 to 1, both included.
  float value();
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();
  [[nodiscard]] uint64_t draws() const noexcept { return draws_; }

 private:
  uint32_t next();
  uint64_t s_[2]{};
  uint64_t draws_ = 0;
};

// The running world's stream (World::current().random()).
Random& random();

}  // namespace eng
