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

// A button switched off or hidden while the finger is on it does not click when the
// finger lifts, nor one that its own release handler switches off; the release itself
// still reaches it, so a hold it started always ends.
TEST_F(WorldFixture, AButtonSwitchedOffWhileHeldDoesNotClick) {
  enum class Off { Interactable, Hidden, ByItsReleaseHandler };
  for (const Off off : {Off::Interactable, Off::Hidden, Off::ByItsReleaseHandler}) {
    SCOPED_TRACE(static_cast<int>(off));
    GameObject* canvas = world.createObject("canvas");
    canvas->addComponent<Canvas>();
    GameObject* bo = world.createObject("btn", canvas);
    bo->addComponent<RectTransform>()->size = {100, 50};
    auto* b = bo->addComponent<Button>();
    int clicks = 0, ups = 0;
    b->onClick.fn = [&] { ++clicks; };
    b->onUp.fn = [&] {
      ++ups;
      if (off == Off::ByItsReleaseHandler) b->interactable = false;
    };
    frames(1);
    world.pointerDown({10, 10});
    ASSERT_TRUE(b->pressed());
    if (off == Off::Interactable) b->interactable = false;
    if (off == Off::Hidden) bo->setActive(false);
    world.pointerUp({10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(b->pressed());
    world.destroy(canvas);
    frames(1);
  }
}

// Entries of a scrolling list that lie outside its view take no touches, however deep
// the button sits in the entry; scrolled into view, they do, and the entry scrolled
// out in its place no longer does.
TEST_F(WorldFixture, ListEntriesOutsideTheViewTakeNoTouches) {
  GameObject* canvas = world.createObject("canvas");
  canvas->addComponent<Canvas>();
  // a view 100 high over the middle of the canvas, its content three entries tall
  GameObject* view = world.createObject("view", canvas);
  view->addComponent<RectTransform>()->size = {100, 100};
  auto* scroll = view->addComponent<ScrollRect>();
  GameObject* content = world.createObject("content", view);
  content->localPosition.y = 50;  // hung from the top of the view
  scroll->content = content;
  scroll->contentHeight = 300;
  int clicks[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    GameObject* entry = world.createObject("entry", content);
    entry->addComponent<RectTransform>()->size = {100, 100};
    entry->localPosition.y = -50.0f - 100.0f * static_cast<float>(i);
    GameObject* card = world.createObject("card", entry);
    card->addComponent<RectTransform>()->size = {100, 100};
    card->addComponent<Button>()->onClick.fn = [&clicks, i] { ++clicks[i]; };
  }
  frames(1);
  const auto tap = [&](Vec2 p) {
    world.pointerDown(p);
    world.pointerUp(p);
  };
  tap({0, 0});      // entry 0, in view
  tap({0, -100});   // entry 1, just below the view
  tap({0, -200});   // entry 2, further below
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 0);
  EXPECT_EQ(clicks[2], 0);
  scroll->scrollBy(100);
  ASSERT_EQ(content->localPosition.y, 150.0f);
  tap({0, 0});      // entry 1, now in view
  tap({0, 100});    // entry 0, scrolled out above
  tap({0, -100});   // entry 2, still below
  EXPECT_EQ(clicks[0], 1);
  EXPECT_EQ(clicks[1], 1);
  EXPECT_EQ(clicks[2], 0);
}
