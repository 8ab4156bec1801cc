// The stage's side of the ads on arrival from the field: the completion step runs
// only when it is due.
#include <gtest/gtest.h>

#include "ads/AdMobManager.h"
#include "tests/support/StageFixture.h"

namespace {

TEST_F(StageTest, ArrivalFromTheFieldRunsTheCompletionStepOnlyWhenItIsDue) {
  play([this](userInfo& u) {
    u.adTime = 12;
    manager()._d2 = 1;
  });
  // not due: the flag waits for the next completion
  EXPECT_EQ(manager()._d2, 1);
  EXPECT_FALSE(active("aloading"));
  EXPECT_TRUE(s()->isloading);
  EXPECT_NEAR(rec().adTime, 12.0f, 0.1f);

  play([this](userInfo& u) {
    u.adTime = 0;
    manager()._d2 = 1;
  });
  EXPECT_EQ(manager()._d2, 0);
  EXPECT_NEAR(stored().adTime, 60.0f, 0.1f);
  EXPECT_FALSE(active("aloading"));
  EXPECT_TRUE(s()->isloading);
  EXPECT_TRUE(s()->playing);
}

}  // namespace
