// Widgets: a button's click, press and release under the pointer, and its
// interactable flag.
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

TEST_F(WorldFixture, ButtonClickRespectsInteractableAndPointerRouting) {
  GameObject* canvas = world.createObject("canvas");
  canvas->addComponent<Canvas>();
  GameObject* bo = world.createObject("btn", canvas);
  bo->addComponent<RectTransform>()->size = {100, 50};
  auto* b = bo->addComponent<Button>();
  int clicks = 0, downs = 0, ups = 0;
  b->onClick.fn = [&] { ++clicks; };
  b->onDown.fn = [&] { ++downs; };
  b->onUp.fn = [&] { ++ups; };
  frames(1);
  world.pointerDown({10, 10});
  world.pointerUp({10, 10});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  // released outside: press and release, no click
  world.pointerDown({0, 0});
  world.pointerUp({300, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ups, 2);
  b->interactable = false;
  b->click();
  world.pointerDown({0, 0});
  world.pointerUp({0, 0});
  EXPECT_EQ(clicks, 1);
}
