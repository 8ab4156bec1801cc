// The pairs of overlapping shapes a physics step finds: the same pairs, in the same
// order, as testing every body against every body after it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/Overlaps.h"

using namespace eng;

namespace {

std::vector<std::pair<uint32_t, uint32_t>> everyPair(const std::vector<Body>& bodies) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t i = 0; i < bodies.size(); ++i)
    for (uint32_t j = i + 1; j < bodies.size(); ++j)
      if (canMeet(bodies[i], bodies[j]) && overlap(bodies[i].shape, bodies[j].shape)) out.emplace_back(i, j);
  return out;
}

WorldShape circle(float x, float y, float r) { return {true, x, y, 0, 0, r}; }
WorldShape box(float x, float y, float hw, float hh) { return {false, x, y, hw, hh, 0}; }

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(Overlaps, TouchingCountsForEveryPairOfShapes) {
  struct Case {
    const char* what;
    WorldShape a, b;
    bool meet;
  };
  const Case cases[] = {
      {"circles touching", circle(0, 0, 1), circle(2, 0, 1), true},
      {"circles apart", circle(0, 0, 1), circle(2.01f, 0, 1), false},
      {"boxes touching", box(0, 0, 1, 1), box(0, 2, 1, 1), true},
      {"boxes apart in y", box(0, 0, 1, 1), box(0, 2.01f, 1, 1), false},
      {"circle by a box's corner", circle(2, 2, 1.5f), box(0, 0, 1, 1), true},
      {"circle off a box's corner", circle(2, 2, 1.4f), box(0, 0, 1, 1), false},
      {"circle inside a box", box(0, 0, 5, 5), circle(1, 1, 0.1f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(overlap(c.a, c.b), c.meet);
    EXPECT_EQ(overlap(c.b, c.a), c.meet);
  }
}

// Shots and planets, as the field has them, and every odd body a table or a broken
// transform could make: each fixture is compared with the test of every pair.
TEST(Overlaps, FindTheSamePairsInTheSameOrderAsTestingEveryPair) {
  std::mt19937 rng(7);
  const auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  const float odd[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3e38f, 1e-30f, -0.0f, 0.0f, 1e-40f};
  const int owners[3] = {};
  std::vector<std::pair<uint32_t, uint32_t>> got;
  size_t found = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<Body> bodies;
    const int n = static_cast<int>(uni(0, 80));
    const float spread = round % 4 == 0 ? 0.001f : round % 4 == 1 ? 3.0f : 30.0f;
    for (int i = 0; i < n; ++i) {
      Body b;
      const int kind = static_cast<int>(uni(0, 10));
      // shots (4) meet planets (2); now and then a class that meets itself or all
      b.layer = kind < 6 ? 4u : kind < 9 ? 2u : 1u << static_cast<int>(uni(0, 3));
      b.mask = b.layer == 4 ? 2u : b.layer == 2 ? 4u : static_cast<uint32_t>(uni(0, 8));
      b.owner = uni(0, 1) < 0.1f ? &owners[static_cast<int>(uni(0, 3))] : nullptr;
      if (b.owner == nullptr) b.owner = reinterpret_cast<const void*>(static_cast<uintptr_t>(16 + 8 * i));
      const float x = uni(-spread, spread), y = uni(-spread, spread);
      b.shape = uni(0, 1) < 0.8f ? circle(x, y, uni(0, spread / 3))
                                 : box(x, y, uni(0, spread / 3), uni(0, spread / 3));
      if (uni(0, 1) < 0.05f) {  // a negative size
        b.shape.r = -b.shape.r;
        b.shape.hh = -b.shape.hh;
      }
      if (uni(0, 1) < 0.06f) {  // one odd number somewhere
        float* field[] = {&b.shape.cx, &b.shape.cy, &b.shape.hw, &b.shape.hh, &b.shape.r};
        *field[static_cast<int>(uni(0, 5))] = odd[static_cast<int>(uni(0, 10))];
      }
      bodies.push_back(b);
    }
    overlappingPairs(bodies, got);
    const auto want = everyPair(bodies);
    ASSERT_EQ(got, want) << "round " << round << ", " << n << " bodies";
    found += want.size();
  }
  EXPECT_GT(found, 1000u);  // the fixtures do overlap
}

// Shapes so far out that their squares could overflow are tested against every other
// body; specks so close that their squares vanish are found by the sweep's margin.
TEST(Overlaps, OddShapesMeetAsTheTestSays) {
  static const int owner[4] = {};
  std::vector<std::pair<uint32_t, uint32_t>> got;
  const std::vector<Body> bodies = {
      {&owner[0], 4, 2, circle(0, 1e20f, 1)},
      {&owner[1], 2, 4, circle(0, 1e20f, 1)},    // the same spot: they overlap
      {&owner[2], 2, 4, box(0, 0, 1, kInf)},     // reaches everything in y
      {&owner[3], 4, 2, circle(0, 0.5f, 0.1f)},
  };
  overlappingPairs(bodies, got);
  EXPECT_EQ(got, everyPair(bodies));
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {0, 2}, {2, 3}}));

  // specks whose squared distance vanishes: the test calls them touching, so the
  // sweep must too, though their extents are apart
  const std::vector<Body> specks = {
      {&owner[0], 4, 2, circle(0, 0, 1e-40f)},
      {&owner[1], 2, 4, circle(0, 1e-25f, 1e-40f)},
  };
  ASSERT_TRUE(overlap(specks[0].shape, specks[1].shape));
  overlappingPairs(specks, got);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
}
