// The pet panel: buying at the exact price, holding a buy button, the second look of
// a pet, and the pets' orbit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "tests/support/StageFixture.h"

namespace {

TEST_F(StageTest, ExactPriceBuysAndLeavesNothing) {
  play([](userInfo& u) { u.skin = 50; });
  manager().UserPat.r = {{0, 0, 0, 50, 3}, {2, 0.5f, 1, 60, 4}, {4, 1, 2, 70, 5}};
  frames(1);
  EXPECT_TRUE(button("PatButton[0]")->interactable);
  EXPECT_FALSE(button("PatButton[1]")->interactable);
  EXPECT_FALSE(active("PatObject[0]"));
  EXPECT_EQ(text("PatLvText[0]"), "Lv.0");
  s()->Pat1_Buy();
  EXPECT_EQ(rec()._pat1, 1);
  EXPECT_EQ(rec().skin, 0);
  EXPECT_EQ(stored()._pat1, 1);
  EXPECT_TRUE(active("PatObject[0]"));
  frames(1);
  EXPECT_FALSE(button("PatButton[0]")->interactable);
  EXPECT_EQ(text("PatAbilityText[1]"), "몬스터 체력대비\n0% 1회 공격");
}

// Pet levels below 0 from a stored record read as no level at all, the way a stage
// count below the ladder does: "Lv.0", and the next buy is level 1 at its own price.
TEST_F(StageTest, NegativePetLevelsFromTheRecordStartAtNone) {
  play([](userInfo& u) {
    u._pat1 = -3;
    u._pat2 = -2147483647 - 1;
    u._pat3 = -1;
    u.skin = 50;
  });
  manager().UserPat.r = {{0, 0, 0, 50, 3}, {2, 0.5f, 1, 60, 4}, {4, 1, 2, 70, 5}};
  frames(1);
  EXPECT_EQ(rec()._pat1, 0);
  EXPECT_EQ(rec()._pat2, 0);
  EXPECT_EQ(rec()._pat3, 0);
  s()->PutSetup();
  for (const char* t : {"PatLvText[0]", "PatLvText[1]", "PatLvText[2]"}) EXPECT_EQ(text(t), "Lv.0") << t;
  EXPECT_FALSE(active("PatObject[0]"));
  s()->Pat1_Buy();
  EXPECT_EQ(rec()._pat1, 1);
  EXPECT_EQ(stored()._pat1, 1);
}

TEST_F(StageTest, HoldingABuyButtonRepeatsEveryTenthOfASecondUntilTheTop) {
  play([](userInfo& u) {
    u.stone = 1000;
    u._Planet = 0;
  });
  manager().UserPat.r.assign(30, {1, 1, 1, 1, 1});
  // the panel works while the opening is still shown
  s()->PatOpen();
  button("PatButton[1]")->press();
  EXPECT_EQ(rec()._pat2, 1);
  seconds(1);
  EXPECT_GE(rec()._pat2, 9);
  EXPECT_LE(rec()._pat2, 12);
  EXPECT_EQ(stored()._pat2, rec()._pat2);
  seconds(3);
  EXPECT_EQ(rec()._pat2, 29);
  EXPECT_EQ(rec().stone, 1000 - 29);
  frames(1);
  EXPECT_EQ(text("PatLvText[1]"), "Lv.MAX");
  EXPECT_EQ(text("PatPriceText[1]"), "MAX");
  EXPECT_FALSE(button("PatButton[1]")->interactable);
  button("PatButton[1]")->release(true);
  EXPECT_FALSE(s()->_pat2);
}

TEST_F(StageTest, Pet201TakesItsSecondLookInThePanelAndTheScene) {
  play([](userInfo& u) {
    u._pat1 = 200;
    u.skin = 1'000'000;
  });
  ASSERT_GT(manager().UserPat.r.size(), 202u);
  EXPECT_EQ(s()->PatObject[0]->sprite, s()->Pat1_spr[0]);
  s()->Pat1_Buy();
  EXPECT_EQ(rec()._pat1, 201);
  EXPECT_EQ(s()->PatObject[0]->sprite, s()->Pat1_spr[1]);
  EXPECT_EQ(s()->PatImage[0]->sprite, s()->Pat1_spr[1]);
}

TEST_F(StageTest, PetsCircleWhileStayingUpright) {
  play([](userInfo& u) { u._pat1 = 1; });
  seconds(1);
  const float turn = s()->Patform->localRotationZ;
  EXPECT_NEAR(turn, s()->RoteSpeed, 1.0f);
  const float upright = s()->PatObject[0]->gameObject()->worldRotationZ();
  EXPECT_TRUE(std::fabs(upright) < 1e-3f || std::fabs(upright - 360.0f) < 1e-3f) << upright;
}


// A pet bought at a negative price (a row set in code) with the largest leather: the
// leather stays at its largest value instead of wrapping to a debt.
TEST_F(StageTest, NegativePetPriceNeverWrapsTheLeather) {
  play([](userInfo& u) { u.skin = std::numeric_limits<int64_t>::max(); });
  manager().UserPat.r = {{0, 0, 0, -5, 1}, {10, 0, 0, 1, 1}};
  s()->Pat1_Buy();
  EXPECT_EQ(manager().user._pat1, 1);
  EXPECT_EQ(manager().user.skin, std::numeric_limits<int64_t>::max());
}
}  // namespace
