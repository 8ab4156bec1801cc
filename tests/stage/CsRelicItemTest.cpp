// The relic panel's entries show what is held.
#include <gtest/gtest.h>

#include "stage/CsRelicItem.h"
#include "tests/support/StageFixture.h"

namespace {

TEST_F(StageTest, RelicEntriesShowWhatIsHeld) {
  play([](userInfo& u) { u.Relic = 2; });
  s()->openPanel(find("relicPanel"));
  frames(1);
  CsRelicItem* third = find("relics[2]")->getComponent<CsRelicItem>();
  // The list counts from 0 and index from 1, so relics[2] is the third relic: not held at a count
  // of 2, held at 3.
  ASSERT_EQ(third->index, 3);
  EXPECT_EQ(third->image->color, (eng::Color{0, 0, 0, 1}));
  EXPECT_EQ(third->setText->text, third->set + "\n 클리어 시 획득");
  rec().Relic = 3;
  // One frame lets the open panel follow the record.
  frames(1);
  EXPECT_EQ(third->image->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(third->setText->text, third->get);
}

}  // namespace
