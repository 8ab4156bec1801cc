// Touch areas: with a finger a small button takes touches beside its picture, up to
// the world's touch target size, without taking one from a neighbour's own rectangle,
// from whatever is drawn over it or from outside its list's view; a mouse hits the
// pictures' own rectangles only.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Ui.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

namespace {

// A canvas of the reference screen with a backdrop under everything (a panel's
// picture, which takes touches itself), at 160 canvas units to the inch: a finger's
// touch area is then 80 units each way.
class TouchAreaTest : public WorldFixture {
 protected:
  void SetUp() override {
    world.screenDpi = 160;
    canvas = world.createObject("canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<RectTransform>()->size = {1280, 720};
    GameObject* back = world.createObject("backdrop", canvas);
    back->addComponent<RectTransform>()->size = {1280, 720};
    back->addComponent<Image>();
    // two small buttons side by side: the gap between their pictures is 15 units, and
    // the right one's picture, drawn first, reaches into the left one's grown area
    button("neighbour", canvas, {55, 0}, {40, 40});
    button("small", canvas, {0, 0}, {40, 40});
    // a small picture drawn over the space below "small"
    GameObject* cover = world.createObject("cover", canvas);
    cover->localPosition = {0, -30, 0};
    cover->addComponent<RectTransform>()->size = {40, 10};
    cover->addComponent<Image>();
    // at the canvas's bottom edge: its area is moved up rather than cut off
    button("low", canvas, {-300, -340}, {40, 40});
    // one that cannot be used, with a usable one 15 units to its right
    button("off", canvas, {300, 0}, {40, 40})->interactable = false;
    button("next", canvas, {355, 0}, {40, 40});
    // a list view 60 high whose entry is a small button
    GameObject* view = world.createObject("view", canvas);
    view->localPosition = {0, 200, 0};
    view->addComponent<RectTransform>()->size = {200, 60};
    view->addComponent<ScrollRect>();
    button("entry", view, {0, 0}, {40, 40});
    frames(1);
  }

  Button* button(const std::string& name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* o = world.createObject(name, parent);
    o->localPosition = {at.x, at.y, 0};
    o->addComponent<RectTransform>()->size = size;
    auto* b = o->addComponent<Button>();
    b->onClick.fn = [this, name] { ++clicks[name]; };
    return b;
  }

  // The name of the button a tap at `p` clicks, or "" for none.
  std::string tapped(Vec2 p) {
    clicks.clear();
    world.pointerDown(p);
    world.pointerUp(p);
    std::string which;
    for (const auto& [name, n] : clicks) {
      EXPECT_EQ(n, 1) << name;
      EXPECT_TRUE(which.empty()) << "two buttons clicked: " << which << " and " << name;
      which = name;
    }
    return which;
  }

  GameObject* canvas = nullptr;
  std::map<std::string, int> clicks;
};

struct Case {
  const char* what;
  Pointer pointer;
  Vec2 at;
  const char* clicks;
};

TEST_F(TouchAreaTest, AFingersTouchBesideASmallButtonIsTheNearestButtonsUnlessItLandsOnAnother) {
  const Case cases[] = {
      {"on the picture", Pointer::Touch, {0, 0}, "small"},
      {"beside the picture, over the backdrop", Pointer::Touch, {-30, 0}, "small"},
      {"a mouse beside the picture", Pointer::Mouse, {-30, 0}, ""},
      {"above the picture", Pointer::Touch, {0, 35}, "small"},
      {"past the grown area", Pointer::Touch, {-45, 0}, ""},
      {"in both grown areas, nearer the left", Pointer::Touch, {25, 0}, "small"},
      {"in both grown areas, nearer the right", Pointer::Touch, {32, 0}, "neighbour"},
      {"on the neighbour's picture inside the left one's area", Pointer::Touch, {38, 0}, "neighbour"},
      {"a mouse on the neighbour's picture", Pointer::Mouse, {38, 0}, "neighbour"},
      {"on a picture drawn over the grown area", Pointer::Touch, {0, -30}, ""},
      {"in the grown area clear of that picture", Pointer::Touch, {0, -37}, "small"},
      {"at the bottom edge, the area moved up", Pointer::Touch, {-300, -285}, "low"},
      {"nearer a button that cannot be used than a usable one", Pointer::Touch, {327, 0}, "next"},
      {"on the picture of a button that cannot be used", Pointer::Touch, {318, 0}, ""},
      {"beside a list entry, inside the view", Pointer::Touch, {0, 225}, "entry"},
      {"beside a list entry, outside the view", Pointer::Touch, {0, 235}, ""},
      {"a mouse beside a list entry", Pointer::Mouse, {0, 225}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.setPointer(c.pointer);
    EXPECT_EQ(tapped(c.at), c.clicks);
  }
}

// The touch area itself: the picture's rectangle with a mouse; with a finger, grown
// about the picture's centre to the target size (a large picture keeps its own), and
// moved in from the canvas's edge no further than it grew.
TEST_F(TouchAreaTest, TheTouchAreaGrowsToTheTargetSizeAndStaysOnTheCanvas) {
  struct Area {
    const char* button;
    Pointer pointer;
    RectTransform::Box want;
  };
  button("wide", canvas, {0, -200}, {200, 30});
  frames(1);
  const Area areas[] = {
      {"small", Pointer::Mouse, {-20, -20, 20, 20}},
      {"small", Pointer::Touch, {-40, -40, 40, 40}},
      {"wide", Pointer::Touch, {-100, -240, 100, -160}},
      {"low", Pointer::Touch, {-340, -360, -260, -280}},
  };
  for (const Area& a : areas) {
    SCOPED_TRACE(a.button);
    world.setPointer(a.pointer);
    const RectTransform::Box b = world.find(a.button)->getComponent<Button>()->touchBox();
    EXPECT_FLOAT_EQ(b.x0, a.want.x0);
    EXPECT_FLOAT_EQ(b.y0, a.want.y0);
    EXPECT_FLOAT_EQ(b.x1, a.want.x1);
    EXPECT_FLOAT_EQ(b.y1, a.want.y1);
  }
  // the size follows the screen's density: 48 CSS px are half of the page's inch
  world.setPointer(Pointer::Touch);
  world.screenDpi = 177.2f;
  EXPECT_FLOAT_EQ(world.touchTargetSize(), 88.6f);
  world.setPointer(Pointer::Mouse);
  EXPECT_EQ(world.touchTargetSize(), 0.0f);
}

}  // namespace
