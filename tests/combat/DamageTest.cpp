// The hit and reward arithmetic: damage, critical roll, aura, gold and thresholds,
// each as a table of cases worked out by hand in 32-bit floats.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "combat/Damage.h"
#include "core/Tables.h"
#include "core/UserInfo.h"

namespace {

// The tables follow a hit from the user record to its final damage. Terms are read from the level
// rows, the achievement bonus is added and the sum multiplied by seven, a first roll decides
// whether the hit is critical, and a second one whether an aura multiplies it. Planet gold and hit
// point thresholds are worked out with the same kind of upward rounding. Bonuses clamp to 32 bits
// and totals stop at the 64-bit ends, so huge values stay at the limit instead of wrapping.
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
// Held in 64 bits so that the expected values can add to it and multiply it without overflow.
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// Floats just below 2^31 lie 128 apart, so 2147483520 is the last that fits. Converting larger
// values, infinity or not-a-number with a plain cast is undefined in C++, so their results are
// fixed here: the nearest end, and 0 for not-a-number.
TEST(CeilToInt32, RoundsUpAndClamps) {
  struct Case {
    float v;
    int32_t want;
  } cases[] = {
      {0.0f, 0},
      {0.7f, 1},
      {1.0f, 1},
      {29.999998f, 30},
      {30.000002f, 31},
      {-0.5f, 0},
      {-1.5f, -1},
      {2147483520.0f, 2147483520},  // largest float below 2^31
      {2147483648.0f, std::numeric_limits<int32_t>::max()},
      {1e20f, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
      {-1e20f, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::ceilToInt32(c.v), c.want) << c.v;
}

// One achievement adds a tenth of the increase, rounded up, before the multiplication: 100 with 3
// achievements gives (100 + 30) x 7 = 910.
TEST(NormalDamage, FollowsTheAchievementBonusInFloats) {
  struct Case {
    int64_t increase;
    int64_t achieved;
    int64_t want;
  } cases[] = {
      {100, 0, 700},
      // 30 x 0.01f rounds below 0.3, x 100 gives 29.999998: A = 30
      {100, 3, 910},
      // 10 x 0.01f x 7 = 0.69999999: A = 1
      {7, 1, 56},
      {0, 20, 0},
      {5, 0, 35},
      // 200 x 0.01f x 5 = 9.9999998: A = 10, (5 + 10) x 7
      {5, 20, 105},
      // 0.099999998 x 1234 = 123.4: A = 124
      {1234, 1, (1234 + 124) * 7},
      // the bonus clamps at the largest 32-bit integer before it is widened
      {1'000'000'000'000, 20, (1'000'000'000'000 + kI32Max) * 7},
      // the sum and the x 7 saturate instead of wrapping
      {kI64Max / 2, 0, kI64Max},
      {kI64Max, 1, kI64Max},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::normalDamage(c.increase, c.achieved), c.want) << c.increase << " " << c.achieved;
}

// The roll is a whole number from 1 to 100 and is critical when it is not above the percentage. So
// 1.5 passes on a roll of 1 alone, and 0.5 does not pass at all.
TEST(CriticalRoll, ChanceAgainstR1) {
  struct Case {
    float percent;
    int32_t r1;
    bool critical;
  } cases[] = {
      {0.0f, 1, false},      {0.0f, 100, false},  {0.5f, 1, false},  {1.5f, 1, true},
      {1.5f, 2, false},      {100.0f, 1, true},   {100.0f, 100, true}, {50.0f, 50, true},
      {50.0f, 51, false},    {99.9f, 100, false}, {99.9f, 99, true}, {150.0f, 100, true},
      {-5.0f, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::isCritical(c.percent, c.r1), c.critical) << c.percent << " vs " << c.r1;
}

// The second value is the size of the bonus in percent, not a chance: 910 with 10 gives 910 + 91 =
// 1001. Even the smallest bonus adds a whole point, so 1 with 1 percent becomes 2.
TEST(CriticalDamage, AddsTheBonusRoundedUp) {
  struct Case {
    int64_t normal;
    float probability;
    int64_t want;
  } cases[] = {
      {910, 10.0f, 1001},
      {700, 0.0f, 700},
      {700, 50.0f, 1050},
      // 0.5 x 35 = 17.5: 18
      {35, 50.0f, 53},
      {1, 1.0f, 2},
      {kI64Max, 100.0f, kI64Max},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::criticalBase(c.normal, c.probability), c.want) << c.normal;
}

// Auras 1 to 5 multiply by 2, 3, 4, 5 and 7. The first four work up to a roll of 14 and the fifth
// up to 24. Numbers outside 1 to 5 leave the hit as it was, and a product too large stops at the
// 64-bit maximum.
TEST(Aura, MultipliesSomeCriticalHits) {
  struct Case {
    int64_t d;
    int32_t aura;
    int32_t r2;
    combat::Hit want;
  } cases[] = {
      {1001, 0, 1, {1001, 1}},    {1001, 1, 14, {2002, 2}},  {1001, 1, 15, {1001, 1}},
      {1001, 2, 1, {3003, 2}},    {1001, 3, 14, {4004, 2}},  {1001, 4, 14, {5005, 2}},
      {1001, 4, 24, {1001, 1}},   {1001, 5, 24, {7007, 2}},  {1001, 5, 25, {1001, 1}},
      {1001, 6, 1, {1001, 1}},    {1001, -1, 1, {1001, 1}},  {kI64Max, 5, 1, {kI64Max, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::applyAura(c.d, c.aura, c.r2), c.want) << c.aura << " " << c.r2;
}

TEST(Aura, AppliesInFourteenOrTwentyFourOfAHundredRolls) {
  for (int32_t aura = 1; aura <= 5; ++aura) {
    int raised = 0;
    // Going through all hundred rolls counts the chance exactly, with no random draws.
    for (int32_t r2 = 1; r2 <= 100; ++r2) raised += combat::applyAura(10, aura, r2).c == 2;
    EXPECT_EQ(raised, aura == 5 ? 24 : 14) << aura;
  }
}

// A hit draws R1 always and R2 only when it is critical, in that order.
TEST(RollHit, DrawsR1ThenR2) {
  struct Case {
    combat::AttackTerms terms;
    // Two rolls are on offer in each case, and the used count tells how many may be taken; an
    // extra draw would shift the rolls that follow. In the last case 100 x 7 = 700, a roll of 1
    // makes it critical at 770, and aura 1 with a roll of 14 doubles that to 1540.
    std::vector<int32_t> draws;
    combat::Hit want;
    size_t used;
  } cases[] = {
      {{100, 10.0f, 0.0f, 3, 5}, {1, 1}, {910, 0}, 1},
      {{100, 10.0f, 100.0f, 3, 0}, {100, 1}, {1001, 1}, 2},
      {{100, 10.0f, 100.0f, 3, 5}, {100, 24}, {7007, 2}, 2},
      {{100, 10.0f, 100.0f, 3, 5}, {100, 25}, {1001, 1}, 2},
      {{100, 10.0f, 1.5f, 0, 1}, {2, 1}, {700, 0}, 1},
      {{100, 10.0f, 1.5f, 0, 1}, {1, 14}, {1540, 2}, 2},
  };
  for (const Case& c : cases) {
    size_t next = 0;
    const combat::Hit h = combat::rollHit(c.terms, [&] { return c.draws.at(next++); });
    EXPECT_EQ(h, c.want);
    EXPECT_EQ(next, c.used);
  }
}

TEST(AttackTerms, ReadTheRowsOfEachLevelAndClampThem) {
  userReinforce table;
  table.r = {{5, 0, 50.0f, 0.0f, 0, 0}, {9, 4, 60.0f, 0.1f, 30, 30}, {12, 3, 70.0f, 0.2f, 61, 31}};
  userInfo u;
  // Three different levels, so a term read from another term's row would show: the increase comes
  // from row 2, the probability from row 1 and the percentage from row 0.
  u._inc = 2;
  u._pro = 1;
  u._per = 0;
  u.achievements[0] = 1;
  u.achievements[7] = 1;
  u.putAura = 3;
  combat::AttackTerms t = combat::attackTerms(u, table);
  EXPECT_EQ(t.increase, 12);
  EXPECT_EQ(t.probability, 60.0f);
  EXPECT_EQ(t.percent, 0.0f);
  // The two achievements set above are counted wherever they stand in the list.
  EXPECT_EQ(t.achieved, 2);
  EXPECT_EQ(t.putAura, 3);
  // levels from a damaged record read the nearest row instead of past the table
  u._inc = 99;
  u._pro = -4;
  u._per = 1'000'000;
  t = combat::attackTerms(u, table);
  EXPECT_EQ(t.increase, 12);
  EXPECT_EQ(t.probability, 50.0f);
  EXPECT_EQ(t.percent, 0.2f);
}

// The bonus is rounded up before it is added: 25 at 30 percent gives 7.5, so 8, and (25 + 8) x 7 =
// 231.
TEST(PlanetGold, PaysTheDimensionBonusTimesSeven) {
  struct Case {
    int64_t gold;
    float percent;
    int64_t want;
  } cases[] = {
      {100, 10.0f, 770},
      {100, 0.0f, 700},
      {2, 0.0f, 14},
      // 0.1 x 2 = 0.2: the bonus rounds up to 1
      {2, 10.0f, 21},
      {25, 30.0f, (25 + 8) * 7},
      {10000, 1500.0f, (10000 + 150000) * 7},
      {kI64Max, 10.0f, kI64Max},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::planetGold(c.gold, c.percent), c.want) << c.gold << " " << c.percent;
}

TEST(PlanetGold, ReadsTheRowOfTheDimensionLevel) {
  userDimention table;
  table.r = {{0.0f, 0}, {10.0f, 100}, {20.0f, 200}};
  userInfo u;
  u._dim = 1;
  EXPECT_EQ(combat::planetGold(100, u, table), 770);
  u._dim = 40;  // beyond the table: its last row
  // The last row gives 20 percent, so (100 + 20) x 7 = 840.
  EXPECT_EQ(combat::planetGold(100, u, table), 840);
}

// Rounding up keeps the threshold of a living target above zero: a quarter of 1 is still 1, and
// three quarters of 50 is 37.5, so 38. The result is clamped to 32 bits even though the hit points
// have 64.
TEST(HpThreshold, RoundsTheFractionUp) {
  struct Case {
    int64_t hp;
    float f;
    int64_t want;
  } cases[] = {
      {100, 0.75f, 75}, {100, 0.5f, 50}, {100, 0.25f, 25}, {40, 0.75f, 30}, {50, 0.75f, 38},
      {1, 0.25f, 1},    {0, 0.5f, 0},    {400000, 0.25f, 100000}, {kI64Max, 0.5f, kI32Max},
  };
  for (const Case& c : cases) EXPECT_EQ(combat::hpThreshold(c.hp, c.f), c.want) << c.hp << " x " << c.f;
}

TEST(Saturating, StopsAtTheEnds) {
  EXPECT_EQ(combat::addSaturating(kI64Max, 1), kI64Max);
  EXPECT_EQ(combat::addSaturating(std::numeric_limits<int64_t>::min(), -1), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(combat::addSaturating(40, 2), 42);
  // The 64-bit maximum divides evenly by 7, so one more than the quotient, times 7, goes past the
  // end by just 7.
  EXPECT_EQ(combat::mulSaturating(kI64Max / 7 + 1, 7), kI64Max);
  EXPECT_EQ(combat::mulSaturating(-(kI64Max / 7 + 1), 7), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(combat::mulSaturating(6, 7), 42);
  EXPECT_EQ(combat::subSaturating(kI64Max, -1), kI64Max);
  // The smallest value has no positive counterpart in 64 bits, so subtracting it cannot be done by
  // negating and adding.
  EXPECT_EQ(combat::subSaturating(0, std::numeric_limits<int64_t>::min()), kI64Max);
  EXPECT_EQ(combat::subSaturating(std::numeric_limits<int64_t>::min(), 1), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(combat::subSaturating(50, 8), 42);
  int32_t count = std::numeric_limits<int32_t>::max();
  // A counter already at its maximum stays there instead of overflowing.
  combat::countUp(count);
  EXPECT_EQ(count, std::numeric_limits<int32_t>::max());
}

}  // namespace
