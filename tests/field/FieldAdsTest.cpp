// The field's side of the ads on arrival from the stage: the scene-change step runs
// when it is due and play starts either way.
#include <gtest/gtest.h>

#include "core/Manager.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

TEST_F(FieldTest, ArrivingFromTheStageRunsTheSceneChangeStepOncePerMinute) {
  play([](userInfo& u) {
    Manager::instance->_d1 = 1;
    u.adTime = 0;
  });
  EXPECT_EQ(manager()._d1, 0);
  EXPECT_GT(rec().adTime, 59.0f);
  EXPECT_TRUE(g()->isloading);
  EXPECT_FALSE(active("adsloading"));
  seconds(0.55f);
  EXPECT_EQ(activeNamed("planet1"), 1u);
}

TEST_F(FieldTest, ArrivingWhileTheStepIsNotDueStartsAtOnceAndKeepsTheFlag) {
  play([](userInfo& u) {
    Manager::instance->_d1 = 1;
    u.adTime = 30;
  });
  EXPECT_EQ(manager()._d1, 1);
  EXPECT_TRUE(g()->isloading);
  seconds(1.0f);
  EXPECT_LT(rec().adTime, 29.5f);
}

}  // namespace
