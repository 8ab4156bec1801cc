// The wardrobe's avatar cards name what they show: an avatar a boss win has opened
// reads its name ("아바타 3", as the boss dungeon's clear panel calls it), one still
// locked reads what opens it; the projectile cards keep their captions.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/GameFixture.h"

namespace {

class WardrobeCaptionTest : public GameFixture {};

TEST_F(WardrobeCaptionTest, AnOpenAvatarShowsItsNameAndALockedOneWhatOpensIt) {
  struct Case {
    int32_t bossCount;
    int entry;
    const char* caption;
  };
  const Case cases[] = {
      {0, 0, "기본 아바타"}, {0, 1, "1단계 보스 클리어시 획득"}, {1, 1, "아바타 1"},
      {5, 5, "아바타 5"},   {5, 6, "6단계 보스 클리어시 획득"}, {30, 30, "아바타 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bossCount) + " bosses, entry " + std::to_string(c.entry));
    TearDown();
    SetUp();
    enterScene("Avata", [&c](userInfo& u) { u.bossCount = c.bossCount; });
    frames(1);
    EXPECT_EQ(text("csAvataItems[" + std::to_string(c.entry) + "]/caption"), c.caption);
    // a projectile's caption stays what opens it, open or not
    if (c.entry > 0) {
      EXPECT_EQ(text("csBulletItems[" + std::to_string(c.entry) + "]/caption"),
                std::to_string(c.entry) + "단계 보스 클리어시 획득");
    }
  }
}

}  // namespace
