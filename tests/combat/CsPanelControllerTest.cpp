// The exit dialog of the play scenes: the back key opens it, cancel closes it, exit
// ends the game without another save.
#include <gtest/gtest.h>

#include "tests/support/PanelsFixture.h"

namespace {

TEST_F(PanelsTest, TheExitDialogComesWithTheBackKeyAndEndsTheGame) {
  play();
  back();
  ASSERT_TRUE(active("exitPanel"));
  click("exitPanel/cancelButton");
  EXPECT_FALSE(active("exitPanel"));
  EXPECT_FALSE(host->quitRequested());
  back();
  const uint64_t saves = manager().saves();
  click("exitPanel/exitButton");
  EXPECT_TRUE(host->quitRequested());
  EXPECT_EQ(manager().saves(), saves);
}

}  // namespace
