// xorshift128+ with splitmix64 seeding: fast, small and the same everywhere.
#include "engine/Random.h"

#include "engine/World.h"

namespace eng {
namespace {
// Spreads a seed over two words of state with splitmix, then advances that state once per number
// in next(). The integer and float draws all go through next(), so one seed and one order of calls
// give one sequence.
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::reseed(uint64_t seed) {
  uint64_t x = seed;
  s_[0] = splitmix(x);
  s_[1] = splitmix(x);
  // An all-zero state would yield nothing but zeros, as next() only shifts, xors and adds.
  if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
  draws_ = 0;
}

uint32_t Random::next() {
  uint64_t a = s_[0];
  const uint64_t b = s_[1];
  s_[0] = b;
  a ^= a << 23;
  s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  ++draws_;
  return static_cast<uint32_t>((s_[1] + b) >> 32);
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened before subtracting, since hi - lo can overflow an int. For 2 to 5 the span is 3, and a
  // draw of 2^31 gives 1, so 3.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // Lemire's multiply-shift: unbiased enough for spans far below 2^32.
  const uint64_t v = (static_cast<uint64_t>(next()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(v));
}

float Random::value() { return static_cast<float>(next()) / 4294967295.0f; }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec3 Random::insideUnitSphere() {
  // Rejected points make the number of draws vary from call to call.
  for (;;) {
    const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

Random& random() { return World::current().random(); }

}  // namespace eng
