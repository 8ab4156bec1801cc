// The achievement list: counters, gold and the count of the others, each with its
// bar and its two looks.
#include <gtest/gtest.h>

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

}  // namespace
