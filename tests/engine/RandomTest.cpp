// The random stream: half-open integer ranges, seeded repeats and points inside the
// unit sphere.
#include <gtest/gtest.h>

#include "engine/Random.h"

using namespace eng;

TEST(RandomTest, RangeIsHalfOpenAndSeeded) {
  Random a(42), b(42);
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = a.range(1, 101);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 100);
    sawLo |= v == 1;
    sawHi |= v == 100;
    ASSERT_EQ(v, b.range(1, 101));
  }
  EXPECT_TRUE(sawLo && sawHi);
  EXPECT_EQ(a.range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    const Vec3 p = a.insideUnitSphere();
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
  }
}
