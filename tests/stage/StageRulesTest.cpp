// The stage's scene-free rules as tables: rounding to even, the hit and its bonuses,
// the pets' strike and leather, groups, looks, relics, the rebirth and the texts.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Tables.h"
#include "core/UserInfo.h"
#include "stage/StageRules.h"

namespace {

// The ends of the 64-bit range are the values that rounding and damage must stop at when a result
// does not fit.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(StageRound, NearestWithHalvesToEven) {
  // Ties go to the even neighbour on both sides of zero: 1.5 and 2.5 both give 2, -2.5 gives -2.
  // Values just beside a tie, such as 2.5000002, round normally. NaN gives 0, and out-of-range
  // values stop at the nearer limit, since casting them to an integer would be undefined in C++.
  struct Case {
    float v;
    int64_t want;
  } cases[] = {
      {0.0f, 0},          {-0.0f, 0},         {0.5f, 0},           {1.5f, 2},           {2.5f, 2},
      {3.5f, 4},          {-0.5f, 0},         {-1.5f, -2},         {-2.5f, -2},         {0.49999997f, 0},
      {2.5000002f, 3},    {1.4999999f, 1},    {-2.5000002f, -3},   {16777216.0f, 16777216},
      // past 32 bits the value stays whole: nothing clips at the 32-bit range
      {3.0e9f, 3000000000}, {2.5e13f, 25000000094208},
      // the largest float below 2^63, and what lies past the range
      {9.2233715e18f, 9223371487098961920}, {1e19f, kMax}, {-1e19f, kMin},
      {std::numeric_limits<float>::infinity(), kMax}, {-std::numeric_limits<float>::infinity(), kMin},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(stage::roundHalfEven(c.v), c.want) << c.v;
}

// The routine gives what the hardware's own round-to-nearest-even gives, and keeps
// giving it when someone changes the rounding mode.
TEST(StageRound, AgreesWithNearbyIntAndIgnoresTheRoundingMode) {
  // The first series is made of exact ties from -1999.5 to 2000.5. The second, in steps of 0.37,
  // covers ordinary fractions.
  std::vector<float> values;
  for (int k = -2000; k <= 2000; ++k) {
    values.push_back(static_cast<float>(k) + 0.5f);
    values.push_back(static_cast<float>(k) * 0.37f);
  }
  // nearbyint follows the current rounding mode, so this comparison has to run before the loop
  // below changes it.
  for (float v : values) EXPECT_EQ(stage::roundHalfEven(v), static_cast<int64_t>(std::nearbyint(v))) << v;
  const int old = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    EXPECT_EQ(stage::roundHalfEven(2.5f), 2) << mode;
    EXPECT_EQ(stage::roundHalfEven(-3.5f), -4) << mode;
    EXPECT_EQ(stage::roundHalfEven(0.7f), 1) << mode;
  }
  // The mode outlives the test, so it is put back. The checks above are EXPECTs, which do not
  // return early, so a failure still reaches this line.
  std::fesetround(old);
}

TEST(StageDamage, NormalDamageAddsPetAchievementAndRelicBonuses) {
  // The pet bonus is rounded and added first, then the achievement bonus (10 % per point) and the
  // relic bonus are taken from that sum, and the total is multiplied by 7. For the second row: 100
  // + 10 = 110, 30 % is 33, 20 % is 22, and 165 x 7 = 1155.
  struct Case {
    int64_t increase;
    float pat1;
    int64_t achieved;
    int64_t relicPower;
    int64_t want;
  } cases[] = {
      {100, 0, 0, 0, 700},
      // a = 10, b = 33, c = 22
      {100, 10, 3, 20, 1155},
      // pet bonus 50 % of 1 is R(0.5) = 0, of 3 is R(1.5) = 2
      {1, 50, 0, 0, 7},
      {3, 50, 0, 0, 35},
      // halves of the achievement bonus go to even, never up as in the field
      {5, 0, 1, 0, 35},
      {25, 0, 1, 0, 189},
      // 10 x 0.01 in single precision lies just below 0.1: 15 of it is 1.4999999
      {15, 0, 1, 0, 112},
      // the relic bonus scales the attack together with the pet bonus
      {100, 100, 0, 550, (100 + 100 + 1100) * 7},
      {0, 100, 20, 550, 0},
  };
  for (const Case& c : cases) {
    stage::StageAttack t;
    t.increase = c.increase;
    t.pat1 = c.pat1;
    t.achieved = c.achieved;
    t.relicPower = c.relicPower;
    EXPECT_EQ(stage::normalDamage(t), c.want) << c.increase << " " << c.pat1 << " " << c.achieved;
  }
}

// A 100 % pet bonus doubles kMax / 4 to about half the range, and the factor 7 then passes the
// limit. A wrapped result would be negative and would heal the monster.
TEST(StageDamage, HugeAttackSaturatesInsteadOfWrapping) {
  stage::StageAttack t;
  t.increase = kMax / 4;
  t.pat1 = 100;
  EXPECT_EQ(stage::normalDamage(t), kMax);
  EXPECT_EQ(stage::criticalBase(kMax, 100), kMax);
}

TEST(StageDamage, CriticalRollCountsOnlyTheWholePartOfTheChance) {
  // The roll wins when it is at most the chance cut to a whole number: 37.9 becomes 37, so 37 wins
  // and 38 loses. A chance of 0.5 becomes 0, which even the lowest roll, 1, cannot meet.
  struct Case {
    float percent;
    int32_t roll;
    bool crit;
  } cases[] = {
      {0, 1, false},   {100, 100, true}, {100, 1, true},    {0.5f, 1, false},   {37.9f, 37, true},
      {37.9f, 38, false}, {1.5f, 1, true}, {1.5f, 2, false}, {-5, 1, false},
      {std::numeric_limits<float>::quiet_NaN(), 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(stage::isCritical(c.percent, c.roll), c.crit) << c.percent << " " << c.roll;
}

TEST(StageDamage, CriticalBaseRoundsItsBonusToEven) {
  // The bonus is rounded by itself and then added: 10 % of 910 is 91, giving 1001.
  EXPECT_EQ(stage::criticalBase(910, 10), 1001);
  EXPECT_EQ(stage::criticalBase(7, 50), 11);   // 3.5 -> 4
  EXPECT_EQ(stage::criticalBase(5, 50), 7);    // 2.5 -> 2
  EXPECT_EQ(stage::criticalBase(1000, 0), 1000);
}

TEST(StageDamage, HitDrawsTheCriticalRollFirstAndTheAuraOnlyOnACritical) {
  stage::StageAttack t;
  t.increase = 100;
  t.probability = 10;
  t.putAura = 5;
  // Hands out the scripted rolls in order. at() throws once they run out, so a draw too many fails
  // the test instead of reading past the end.
  auto rolls = [](std::vector<int32_t> v) {
    return [v, i = size_t{0}]() mutable { return v.at(i++); };
  };
  t.percent = 0;
  int draws = 0;
  // The counter shows that a normal hit consumes one roll. The returned 1 is the luckiest roll and
  // still loses against a chance of 0.
  const combat::Hit normal = stage::rollHit(t, [&] {
    ++draws;
    return 1;
  });
  EXPECT_EQ(normal, (combat::Hit{700, 0}));
  EXPECT_EQ(draws, 1);
  t.percent = 50;
  // The base is 700 and the critical adds 10 %, giving 770. With this aura a second roll of 24
  // multiplies that by 7, and 25 does not. In the last case 51 misses the 50 % chance, so the
  // favourable 1 behind it changes nothing.
  EXPECT_EQ(stage::rollHit(t, rolls({50, 24})), (combat::Hit{770 * 7, 2}));
  EXPECT_EQ(stage::rollHit(t, rolls({50, 25})), (combat::Hit{770, 1}));
  EXPECT_EQ(stage::rollHit(t, rolls({51, 1})), (combat::Hit{700, 0}));
}

TEST(StagePets, OpeningStrikeHealingAndLeather) {
  // no strike at level 0, whatever the row says
  EXPECT_EQ(stage::openingStrike(0, 50, 1000), 0);
  // The strike is a percentage of the monster's health, rounded half to even: 0.5 % of 1000 is 5.
  EXPECT_EQ(stage::openingStrike(1, 0.5f, 1000), 5);
  EXPECT_EQ(stage::openingStrike(3, 50, 5), 2);   // 2.5 -> 2
  EXPECT_EQ(stage::openingStrike(3, 50, 7), 4);   // 3.5 -> 4
  // a late monster is struck for its share, far beyond 32 bits
  EXPECT_GT(stage::openingStrike(1001, 50.05f, 50'700'000'000'000), 25'000'000'000'000);

  // Healing is 15 % of the health with the fraction cut off, unlike the rounded bonuses: 6 gives
  // 0.9 and so 0, where rounding would give 1.
  struct Heal {
    int64_t hp, want;
  } heals[] = {{100, 15}, {7, 1}, {6, 0}, {0, 0}, {483'000'000, 72'450'000}};
  for (const Heal& h : heals) EXPECT_EQ(stage::healingOf(h.hp), h.want) << h.hp;

  // The reward is the base plus its rounded bonus. For 10 at 15 % the bonus comes out just under
  // 1.5, so it adds 1 and not 2.
  EXPECT_EQ(stage::leatherReward(10, 0), 10);
  EXPECT_EQ(stage::leatherReward(1, 50), 1);     // 0.5 -> 0
  EXPECT_EQ(stage::leatherReward(3, 50), 5);     // 1.5 -> 2
  EXPECT_EQ(stage::leatherReward(5, 50), 7);     // 2.5 -> 2
  // 15 x 0.01 in single precision lies just below 0.15
  EXPECT_EQ(stage::leatherReward(10, 15), 11);
  EXPECT_EQ(stage::leatherReward(110'000, 1001), 110'000 + 1'101'100);
}

TEST(StageLadder, MonsterGroupOfEveryHundredStages) {
  // The group is the count divided by 100. Negative counts fall to 0, exactly 1000 has group 10 to
  // itself, and counts above it use 9.
  struct Case {
    int64_t count;
    int group;
  } cases[] = {{-5, 0}, {0, 0},   {99, 0},  {100, 1},  {199, 1},  {200, 2},  {899, 8},
               {900, 9}, {999, 9}, {1000, 10}, {1001, 9}, {5000, 9}};
  for (const Case& c : cases) EXPECT_EQ(stage::monsterGroup(c.count), c.group) << c.count;
}

TEST(StagePets, LookBandOfALevel) {
  // A band spans 200 levels and starts one past a multiple of 200, so 200 is still band 0 and 201
  // is band 1. Level 1001 alone has band 5; higher levels drop back to 4.
  struct Case {
    int64_t level;
    int band;
  } cases[] = {{-3, 0}, {0, 0},   {200, 0},  {201, 1},  {400, 1},  {401, 2},  {600, 2},
               {601, 3}, {800, 3}, {801, 4}, {1000, 4}, {1001, 5}, {1002, 4}, {99999, 4}};
  for (const Case& c : cases) EXPECT_EQ(stage::petBand(c.level), c.band) << c.level;
}

TEST(StageRelics, EveryHundredthStageGrantsItsRelicOnce) {
  // The count is the one before the kill, so 99 means that stage 100 has just been beaten and
  // gives relic 1. The last relic is 10 at count 999; 1099 gives none.
  struct Case {
    int64_t count;
    int relic;
  } cases[] = {{0, 0}, {98, 0}, {99, 1}, {100, 0}, {199, 2}, {499, 5}, {999, 10}, {1000, 0}, {1099, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(stage::relicForKill(c.count), c.relic) << c.count;

  userInfo u;
  u._stageCount = 99;
  EXPECT_TRUE(stage::grantRelic(u));
  EXPECT_EQ(u.Relic, 1);
  // again after a rebirth: already held
  EXPECT_FALSE(stage::grantRelic(u));
  EXPECT_EQ(u.Relic, 1);
  u._stageCount = 150;
  EXPECT_FALSE(stage::grantRelic(u));
  // Stage 300 would give relic 3, but 4 is already held. The number must not go down.
  u.Relic = 4;
  u._stageCount = 299;
  EXPECT_FALSE(stage::grantRelic(u));
  EXPECT_EQ(u.Relic, 4);
}

TEST(StageRelics, PowerOfTheRelicsHeld) {
  // The power is the sum of the first entries, as many as relics are held: 10 + 20 + 30 = 60 for
  // three. The count is limited to the length of the span, so 5 relics over two entries give 30.
  const std::array<int32_t, 10> powers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(stage::relicPower(powers, 0), 0);
  EXPECT_EQ(stage::relicPower(powers, 3), 60);
  EXPECT_EQ(stage::relicPower(powers, 10), 550);
  // a count from the save file outside 0..10
  EXPECT_EQ(stage::relicPower(powers, 11), 550);
  EXPECT_EQ(stage::relicPower(powers, -2), 0);
  EXPECT_EQ(stage::relicPower(std::span<const int32_t>(powers.data(), 2), 5), 30);
}

TEST(StageTexts, RebirthAndStageLabels) {
  // Stones are the count divided by 10, without the remainder, and a negative count pays 0. The
  // label for no stones is a separate text with no space after the number, so the two forms must
  // not be merged.
  struct Rebirth {
    int64_t count;
    int64_t stones;
    const char* label;
  } rebirths[] = {
      {0, 0, "(강화석 0개 지급)"},        {9, 0, "(강화석 0개 지급)"},
      {10, 1, "(강화석 1 개 지급)"},      {999, 99, "(강화석 99 개 지급)"},
      {1001, 100, "(강화석 100 개 지급)"}, {-4, 0, "(강화석 0개 지급)"},
  };
  for (const Rebirth& r : rebirths) {
    EXPECT_EQ(stage::rebirthStones(r.count), r.stones) << r.count;
    EXPECT_EQ(stage::rebirthLabel(r.count), r.label) << r.count;
  }
  // The label shows the stage being fought, one more than the count beaten. Nothing limits it at
  // the top, so 1001 reads 1,002.
  EXPECT_EQ(stage::stageLabel(0), "1 / 1001");
  EXPECT_EQ(stage::stageLabel(999), "1,000 / 1001");
  EXPECT_EQ(stage::stageLabel(1001), "1,002 / 1001");
}

class PetSlots : public ::testing::Test {
 protected:
  // The level is the row index. A row holds the effects of pets 1, 2 and 3, then the price for pet
  // 1 and the price for pets 2 and 3. Three rows make level 2 the highest.
  void SetUp() override {
    table.r = {
        {0.0f, 0.0f, 0.0f, 50, 1},
        {2.0f, 0.5f, 1.0f, 60, 2},
        {4.0f, 0.55f, 2.0f, 1234, 3},
    };
  }
  userPat table;
};

TEST_F(PetSlots, LevelZeroShowsRowZero) {
  // A balance of 49 is one short of the 50 in row 0, the price of the step from level 0 to 1.
  const auto s = stage::petSlot(1, 0, table, 49);
  EXPECT_EQ(s.level, "Lv.0");
  EXPECT_EQ(s.price, "50");
  EXPECT_EQ(s.ability, "공격력\n0% 증가");
  EXPECT_FALSE(s.affordable);
  EXPECT_FALSE(s.maxed);
}

TEST_F(PetSlots, EachPetItsCurrencyAndItsEffect) {
  // A balance equal to the price is enough.
  auto s = stage::petSlot(1, 1, table, 60);
  EXPECT_TRUE(s.affordable);
  EXPECT_EQ(s.price, "60");
  EXPECT_EQ(s.ability, "공격력\n2% 증가");
  // pet 2 shows its fraction, pets 1 and 3 whole numbers
  s = stage::petSlot(2, 1, table, 1);
  EXPECT_FALSE(s.affordable);
  EXPECT_EQ(s.price, "2");
  EXPECT_EQ(s.ability, "몬스터 체력대비\n0.5% 1회 공격");
  s = stage::petSlot(3, 1, table, 2);
  EXPECT_TRUE(s.affordable);
  EXPECT_EQ(s.ability, "가죽 획득량\n1% 증가");
}

TEST_F(PetSlots, TheLastRowAndBeyondAreTheHighestLevel) {
  // Level 2 is the last row. Higher levels read as that row instead of indexing past the table,
  // and even a large balance cannot buy more.
  for (int64_t level : {2, 3, 500}) {
    const auto s = stage::petSlot(1, level, table, 1'000'000);
    EXPECT_EQ(s.level, "Lv.MAX") << level;
    EXPECT_EQ(s.price, "MAX") << level;
    EXPECT_TRUE(s.maxed);
    EXPECT_FALSE(s.affordable);
  }
  // The highest level hides its price but still shows its effect.
  EXPECT_EQ(stage::petSlot(2, 2, table, 0).ability, "몬스터 체력대비\n0.55% 1회 공격");
}

}  // namespace
