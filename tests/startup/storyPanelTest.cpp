// The story book: one page a press, closing after the last, and starting over.
#include <gtest/gtest.h>

#include "scenes/Art.h"
#include "startup/storyPanel.h"
#include "tests/support/PanelsFixture.h"

namespace {

// Clicks through the story panel and checks its component's fields against the texts on show,
// first by itself and then with the settings panel open too.
TEST_F(PanelsTest, StoryPagesOnePerPressThenClosesAndStartsOverWhenReopened) {
  play();
  click("storyButton");
  auto* st = find("storyPanel")->getComponent<storyPanel>();
  ASSERT_EQ(st->sprites.size(), static_cast<size_t>(art::kStoryPages));
  // The literal "1 / 3" and the three presses below fit only three pages, so another count stops
  // the test here.
  ASSERT_EQ(art::kStoryPages, 3);
  EXPECT_EQ(st->image->sprite, art::storyPage(0));
  EXPECT_EQ(text("storyPanel/pageText"), "1 / 3");
  click("storyPanel/nextButton");
  EXPECT_EQ(st->index, 1);
  EXPECT_EQ(st->image->sprite, art::storyPage(1));
  // A press on the picture turns the page too, index 1 to 2.
  click("storyPanel/image");
  EXPECT_EQ(st->image->sprite, art::storyPage(2));
  EXPECT_EQ(text("storyPanel/caption"), st->captions[2]);
  click("storyPanel/nextButton");
  EXPECT_FALSE(active("storyPanel"));
  EXPECT_TRUE(g()->onPanel.empty());
  click("storyButton");
  // `st` dates from the first opening, so closing must keep the component alive.
  EXPECT_EQ(st->index, 0);
  EXPECT_EQ(st->image->sprite, art::storyPage(0));
  EXPECT_EQ(text("storyPanel/pageText"), "1 / 3");
}

TEST_F(PanelsTest, TheLastPageClosesOnlyTheStory) {
  play();
  click("settingButton");
  click("storyButton");
  // Two presses reach index 2, the third closes.
  for (int i = 0; i < 3; ++i) click("storyPanel/nextButton");
  EXPECT_FALSE(active("storyPanel"));
  EXPECT_TRUE(active("settingPanel"));
}

}  // namespace
