// The achievement list: counters, gold and the count of the others, each with its
// bar and its two looks.
#include <gtest/gtest.h>

#include "engine/Format.h"
#include "field/CsAchievementItem.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

TEST_F(FieldTest, AchievementItemsShowTheirThreeKindsOfProgress) {
  play([](userInfo& u) {
    u.tPlanet1 = 50;
    u.gold = 20000;
    for (int i = 0; i < 18; ++i) u.achievements[static_cast<size_t>(i + 1)] = 1;
    u.achievements[2] = 0;
  });
  g()->openPanel(find("achievementPanel"));
  frames(1);
  CsAchievementItem* counter = g()->items[0].get();
  EXPECT_EQ(counter->text->text, "50 / 100");
  EXPECT_FLOAT_EQ(counter->slider->value, 0.5f);
  EXPECT_TRUE(counter->looks[0]->activeSelf());
  CsAchievementItem* gold = g()->items[2].get();
  EXPECT_EQ(gold->text->text, "20,000");
  EXPECT_TRUE(gold->looks[1]->activeSelf());
  // spent again: the finished look stays
  rec().gold = 0;
  frames(1);
  EXPECT_TRUE(gold->looks[1]->activeSelf());
  CsAchievementItem* all = g()->items[19].get();
  EXPECT_EQ(all->text->text, "17 / 19");
  EXPECT_FALSE(all->looks[1]->activeSelf());
  rec().achievements[2] = 1;
  rec().achievements[0] = 1;
  frames(1);
  EXPECT_EQ(all->text->text, "19 / 19");
  EXPECT_TRUE(all->looks[1]->activeSelf());
}

// A gold achievement the record already holds keeps the text and bar the scene made
// for it: the amount it asked for, reached, never "0 / 0".
TEST_F(FieldTest, ADoneGoldAchievementShowsItsThreshold) {
  play([](userInfo& u) {
    u.gold = 3;
    for (size_t i : {2u, 7u, 10u, 17u}) u.achievements[i] = 1;
  });
  g()->openPanel(find("achievementPanel"));
  frames(1);
  for (size_t i : {2u, 7u, 10u, 17u}) {
    CsAchievementItem* item = g()->items[i].get();
    EXPECT_EQ(item->text->text, eng::formatGrouped(manager().achievements[i])) << "achievement " << i + 1;
    EXPECT_FLOAT_EQ(item->slider->value, 1.0f) << "achievement " << i + 1;
    EXPECT_TRUE(item->looks[1]->activeSelf()) << "achievement " << i + 1;
  }
  EXPECT_EQ(g()->items[2]->text->text, "10,000");
}

// Gold past 2^31 is shown and measured as the number it is: narrowed to 32 bits,
// 2,500,000,000 read "-1,794,967,296" with its bar below zero.
TEST_F(FieldTest, GoldBeyondThirtyTwoBitsShowsAsItIs) {
  struct Case {
    int64_t gold;
    const char* text;
  };
  for (const Case c : {Case{2'500'000'000, "2,500,000,000"}, Case{(int64_t{1} << 32) + 5, "4,294,967,301"},
                       Case{int64_t{9'000'000'000'000'000'000}, "9,000,000,000,000,000,000"}}) {
    play([&](userInfo& u) {
      u.gold = c.gold;
      // achievement 19 is the 2,000,000,000 gold one
      u.achievements.fill(0);
    });
    g()->openPanel(find("achievementPanel"));
    frames(1);
    for (size_t i : {2u, 7u, 10u, 17u}) {
      CsAchievementItem* item = g()->items[i].get();
      EXPECT_EQ(item->text->text, c.text) << "achievement " << i + 1;
      EXPECT_GE(item->slider->value, 1.0f) << "achievement " << i + 1;
      EXPECT_TRUE(item->looks[1]->activeSelf()) << "achievement " << i + 1;
    }
  }
}

}  // namespace
