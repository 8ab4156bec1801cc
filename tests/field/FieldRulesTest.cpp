// The field's scene-free rules: the kind of the next planet, the upgrade panel's
// nine texts and button states, and the dimension texts.
#include <gtest/gtest.h>

#include <string>

#include "core/Tables.h"
#include "core/UserInfo.h"
#include "field/FieldRules.h"

namespace {

// The kinds are tried in the order 2, 3, 4, 5. Kind 2 costs five kills of kind 1, and each later
// kind costs three of the kind before it. When none can be paid for the result is kind 1, which
// spends nothing.
TEST(SpawnKind, FirstRuleThatHoldsWinsAndSpendsItsKills) {
  struct Case {
    int p1, p2, p3, p4, p5;
    int kind;
    int after1, after2, after3, after4;
  } cases[] = {
      {0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {4, 2, 2, 2, 0, 1, 4, 2, 2, 2},
      {5, 0, 0, 0, 0, 2, 0, 0, 0, 0},
      {7, 0, 0, 0, 0, 2, 2, 0, 0, 0},
      {5, 3, 0, 0, 0, 2, 0, 3, 0, 0},
      {0, 3, 0, 0, 0, 3, 0, 0, 0, 0},
      {0, 2, 3, 0, 0, 4, 0, 2, 0, 0},
      {0, 0, 0, 5, 0, 5, 0, 0, 0, 2},
      // kind 5 kills are never spent and unlock nothing
      {0, 0, 0, 0, 99, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    userInfo u;
    u.planet1 = c.p1;
    u.planet2 = c.p2;
    u.planet3 = c.p3;
    u.planet4 = c.p4;
    u.planet5 = c.p5;
    const int kind = field::chooseSpawnKind(u);
    EXPECT_EQ(kind, c.kind) << c.p1 << c.p2 << c.p3 << c.p4;
    // Choosing only reads the counters and spending is a separate call. Without it the same kills
    // would unlock the same kind again at every spawn.
    field::spendSpawnCounters(u, kind);
    EXPECT_EQ(u.planet1, c.after1);
    EXPECT_EQ(u.planet2, c.after2);
    EXPECT_EQ(u.planet3, c.after3);
    EXPECT_EQ(u.planet4, c.after4);
    EXPECT_EQ(u.planet5, c.p5);
  }
}

// A spawn of kind 2 followed by the next: 5 and 3 kills give kind 2, then kind 3.
TEST(SpawnKind, UnlocksChainOneSpawnAtATime) {
  userInfo u;
  u.planet1 = 5;
  u.planet2 = 3;
  // The kills 5 and 3 become 0 and 3 after the first spawn and 0 and 0 after the second, so the
  // third choice falls back to kind 1.
  int kind = field::chooseSpawnKind(u);
  field::spendSpawnCounters(u, kind);
  EXPECT_EQ(kind, 2);
  kind = field::chooseSpawnKind(u);
  field::spendSpawnCounters(u, kind);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(field::chooseSpawnKind(u), 1);
}

class ReinforceTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three rows make level 2 the highest. The second column is the attack gained over the row
    // before: 1234 - 5 = 1229 and 2000 - 1234 = 766.
    table.r = {
        {5, 0, 50.0f, 0.0f, 0, 0},
        {1234, 1229, 60.0f, 0.1f, 30, 1500},
        {2000, 766, 12.5f, 100.0f, 61, 2500},
    };
  }
  userReinforce table;
  userInfo u;
};

TEST_F(ReinforceTexts, BelowTheMaximum) {
  u._inc = 1;
  u._pro = 0;
  u._per = 1;
  const auto s = field::reinforceSlots(u, table);
  EXPECT_EQ(s[0], "공격력 : 1,234");
  EXPECT_EQ(s[1], "치명타 피해 : 50%");
  EXPECT_EQ(s[2], "치명타 확률 : 0.1%");
  EXPECT_EQ(s[3], "공격력 +766");
  EXPECT_EQ(s[4], "치명타 피해 +10%");
  // The gain in critical chance does not come from the table: the next row jumps from 0.1 to 100,
  // yet the text still says 0.1.
  EXPECT_EQ(s[5], "치명타 확률 +0.1%");
  EXPECT_EQ(s[6], "2,500");
  // Each price is read from the row after that upgrade's own level: row 2 for the two at level 1,
  // row 1 for the one at level 0.
  EXPECT_EQ(s[7], "1,500");
  EXPECT_EQ(s[8], "2,500");
}

TEST_F(ReinforceTexts, AchievementBonusInTheAttackLine) {
  u._inc = 1;
  // Each achievement held adds 10 percent, so three show as 30%. The attack number itself stays at
  // the table's 1,234.
  u.achievements[0] = u.achievements[5] = u.achievements[19] = 1;
  EXPECT_EQ(field::reinforceSlots(u, table)[0], "공격력 : 1,234 (30%)");
}

TEST_F(ReinforceTexts, EachLevelReachesItsOwnMaximum) {
  // Two upgrades sit on the last row and one on the first, which shows that one reaching its
  // maximum does not mark the others.
  u._inc = 2;
  u._pro = 2;
  u._per = 0;
  const auto s = field::reinforceSlots(u, table);
  EXPECT_EQ(s[1], "치명타 피해 : 12.5%");
  EXPECT_EQ(s[3], "공격력 MAX");
  EXPECT_EQ(s[4], "치명타 피해 MAX");
  EXPECT_EQ(s[5], "치명타 확률 +0.1%");
  EXPECT_EQ(s[6], "MAX");
  EXPECT_EQ(s[7], "MAX");
  EXPECT_EQ(s[8], "1,500");
}

TEST_F(ReinforceTexts, LevelsFromADamagedRecordReadTheNearestRow) {
  // A level past the end reads the last row and counts as the maximum, and a negative one reads
  // the first row.
  u._inc = 1'000'000;
  u._pro = -7;
  const auto s = field::reinforceSlots(u, table);
  EXPECT_EQ(s[0], "공격력 : 2,000");
  EXPECT_EQ(s[3], "공격력 MAX");
  EXPECT_EQ(s[1], "치명타 피해 : 50%");
}

TEST_F(ReinforceTexts, ButtonNeedsAFreeLevelAndEnoughGold) {
  struct Case {
    int64_t level, gold;
    bool maxed, affordable;
    int64_t price;
  } cases[] = {
      {0, 1499, false, false, 1500}, {0, 1500, false, true, 1500}, {1, 2500, false, true, 2500},
      {2, 1'000'000, true, false, 0}, {9, 1'000'000, true, false, 0},
  };
  for (const auto& c : cases) {
    const field::Upgrade up = field::upgradeAt(c.level, c.gold, table);
    EXPECT_EQ(up.maxed, c.maxed) << c.level;
    EXPECT_EQ(up.affordable, c.affordable) << c.level << " " << c.gold;
    EXPECT_EQ(up.price, c.price);
  }
}

TEST(DimensionTexts, HeadlineIsTenTimesTheLevel) {
  EXPECT_EQ(field::dimHeadline(0), "0차원\n(골드 0% 증가)");
  EXPECT_EQ(field::dimHeadline(3), "3차원\n(골드 30% 증가)");
  // The percentage has no upper limit and, unlike the prices, no thousands separator.
  EXPECT_EQ(field::dimHeadline(150), "150차원\n(골드 1500% 증가)");
}

TEST(DimensionTexts, PriceOfTheNextLevelOrTheEnd) {
  userDimention t;
  t.r = {{0.0f, 0}, {10.0f, 10800}, {20.0f, 1234567}};
  // Level 0 shows row 1's price. Level 2 is the last row, so it and anything beyond, such as 77,
  // get the closing message.
  EXPECT_EQ(field::dimPanelText(0, t), "10,800골드 소모");
  EXPECT_EQ(field::dimPanelText(1, t), "1,234,567골드 소모");
  EXPECT_EQ(field::dimPanelText(2, t), "더 이상 차원이동 할 수 없습니다.");
  EXPECT_EQ(field::dimPanelText(77, t), "더 이상 차원이동 할 수 없습니다.");
  EXPECT_FALSE(field::dimShiftAt(1, t).maxed);
  EXPECT_EQ(field::dimShiftAt(1, t).price, 1234567);
}

}  // namespace
