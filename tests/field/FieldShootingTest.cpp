// Fire in the planet field: hold fire every third frame, the press counter, short
// presses, automatic fire, and a shot with no projectile free.
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

TEST_F(FieldTest, HoldFireShootsEveryThirdFrameAndAPressCounts) {
  play([](userInfo& u) { u.cTouch = 99; });
  button("fireButton")->press();
  EXPECT_EQ(rec().cTouch, 100);
  EXPECT_EQ(rec().achievements[3], 1) << "achievement 4 at 100 presses";
  frames(2);
  EXPECT_EQ(g()->bullets.size(), 50u);
  frames(1);
  EXPECT_EQ(g()->bullets.size(), 49u);
  frames(27);
  EXPECT_EQ(g()->bullets.size(), 40u);
  EXPECT_EQ(g()->autoTime, 0.0f);
  button("fireButton")->release(true);
  EXPECT_FALSE(g()->press);
}

TEST_F(FieldTest, AShortPressLeavesItsTimeForTheNext) {
  play();
  g()->pressButton();
  frames(2);
  g()->upButtone();
  frames(10);
  EXPECT_EQ(g()->bullets.size(), 50u);
  g()->pressButton();
  frames(1);
  EXPECT_EQ(g()->bullets.size(), 49u);
}

TEST_F(FieldTest, AutomaticFireEveryThreeSeconds) {
  play();
  seconds(2.9f);
  EXPECT_EQ(g()->bullets.size(), 50u);
  seconds(0.2f);
  EXPECT_EQ(g()->bullets.size(), 49u);
}

TEST_F(FieldTest, AShotWithEveryProjectileInFlightIsSkipped) {
  play();
  g()->bullets.clear();
  g()->attack();
  EXPECT_EQ(g()->autoTime, 0.0f);
  frames(2);
}

}  // namespace
