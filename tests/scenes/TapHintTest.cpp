// The picture pages tell the player how to go on in the words of the pointer in use:
// "클릭" with a mouse in the window, "터치" on a touch screen and in a run nobody told
// (a headless script), and the word follows a change of pointer while a page shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/World.h"
#include "host/Input.h"
#include "tests/support/GameFixture.h"

namespace {

// A page that carries the hint, and how to bring it up.
struct Page {
  const char* scene;
  const char* hint;
};

// a case's values in test listings, never its bytes
void PrintTo(const Page& c, std::ostream* os) { *os << c.scene << ": " << c.hint; }

class TapHintTest : public GameFixture, public ::testing::WithParamInterface<Page> {
 protected:
  void show(const Page& p) {
    if (std::string(p.scene) == "Splash") {
      // the intro pages come up once the splash has signed in and faded
      frames(1);
      for (int i = 0; i < 200 && !active(p.hint); ++i) frames(1);
    } else {
      enterScene(p.scene, [](userInfo& u) { u.bossCount = 30; });
      frames(1);
    }
    ASSERT_TRUE(active(p.hint)) << p.hint;
  }
  void point(const char* setting) {
    ASSERT_EQ(host::applyInput(world(), {eng::InputEvent::Kind::Service, {}, 0, "pointer", setting}),
              host::InputResult::Ok);
  }
};

TEST_P(TapHintTest, TheHintNamesThePointerInUse) {
  const Page p = GetParam();
  struct Told {
    std::optional<const char*> before;  // told before the page shows
    std::optional<const char*> after;   // told while it shows
    const char* word;
  };
  const Told cases[] = {
      {std::nullopt, std::nullopt, "화면을 터치하세요"},
      {"mouse", std::nullopt, "화면을 클릭하세요"},
      {"touch", std::nullopt, "화면을 터치하세요"},
      {std::nullopt, "mouse", "화면을 클릭하세요"},
      {"mouse", "touch", "화면을 터치하세요"},
  };
  for (const Told& c : cases) {
    SCOPED_TRACE(std::string(c.before.value_or("-")) + " then " + c.after.value_or("-"));
    TearDown();
    SetUp();
    if (c.before) point(*c.before);
    show(p);
    if (c.after) {
      point(*c.after);
      frames(1);
    }
    EXPECT_EQ(text(p.hint), c.word);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, TapHintTest,
                         ::testing::Values(Page{"Splash", "introPages[0]/hint"}, Page{"Game", "tutorials[0]/hint"},
                                           Page{"Stage", "openingObject/hint"}));

class PointerSwitchTest : public GameFixture {};

TEST_F(PointerSwitchTest, TakesOnlyItsTwoSettings) {
  for (const char* bad : {"", "pen", "Mouse", "mouse "})
    EXPECT_EQ(host::applyInput(world(), {eng::InputEvent::Kind::Service, {}, 0, "pointer", bad}),
              host::InputResult::Refused)
        << '"' << bad << '"';
  EXPECT_FALSE(world().pointerChosen());
  EXPECT_EQ(world().pointer(), eng::Pointer::Touch);
}

}  // namespace
