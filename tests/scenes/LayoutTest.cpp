// Where the scenes put things, as a player sees them: planets fly in clear of the
// head-up display, picture pages keep their captions inside their frame, the busy
// notice holds its words on a card of its own, and the slide-in panels sit flush on
// the screen's bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Ui.h"
#include "scenes/Art.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using Box = eng::RectTransform::Box;

constexpr float kCanvasPerUnit = 72.0f;  // a 10-unit view on a 720 canvas

Box boxOf(const eng::GameObject* o) { return o->getComponent<eng::RectTransform>()->canvasBox(); }

bool inside(const Box& in, const Box& out) {
  return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
}

// How far a point lies from a box (0 inside it).
float distance(eng::Vec2 p, const Box& b) {
  const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
  const float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
  return std::sqrt(dx * dx + dy * dy);
}

// Every shown picture of the head-up display (its buttons, pills and marks).
std::vector<const eng::GameObject*> hudPictures(eng::World& w) {
  std::vector<const eng::GameObject*> out;
  const eng::GameObject* hud = w.find("canvas");
  if (!hud) return out;
  std::vector<const eng::GameObject*> todo{hud};
  while (!todo.empty()) {
    const eng::GameObject* o = todo.back();
    todo.pop_back();
    for (const eng::GameObject* c : o->children()) {
      if (!c->activeInHierarchy()) continue;
      if (c->getComponent<eng::Image>()) out.push_back(c);
      todo.push_back(c);
    }
  }
  return out;
}

class FieldLayoutTest : public FieldFixture {};

// The lane between the currencies and the top right buttons is narrower than the
// largest planet: every planet's centre keeps the smallest planet's body clear of
// every head-up picture, so that a kill or its number never lands under one.
TEST_F(FieldLayoutTest, EveryPlanetFliesToTheHomePlanetClearOfTheHeadUpDisplay) {
  play();
  frames(2);
  const auto hud = hudPictures(world());
  ASSERT_GT(hud.size(), 20u);
  ASSERT_FALSE(g()->planets_1.empty());
  const float r = g()->planets_1.front()->getComponent<eng::Collider>()->radius * kCanvasPerUnit;
  ASSERT_GT(r, 20.0f);
  for (auto& s : g()->spawnPoints) {
    // a planet appears out of sight
    EXPECT_GT(s->worldPosition().y * kCanvasPerUnit, 360.0f + r) << s->name;
    for (auto& rp : g()->recallPoints) {
      const eng::Vec3 a = s->worldPosition(), b = rp->worldPosition();
      for (int i = 0; i <= 400; ++i) {
        const float t = static_cast<float>(i) / 400.0f;
        const eng::Vec2 p{(a.x + (b.x - a.x) * t) * kCanvasPerUnit, (a.y + (b.y - a.y) * t) * kCanvasPerUnit};
        if (std::fabs(p.x) > 640.0f || std::fabs(p.y) > 360.0f) continue;
        for (const eng::GameObject* h : hud)
          ASSERT_GE(distance(p, boxOf(h)), r) << s->name << " to " << rp->name << " passes under " << h->name
                                               << " at (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

// Every text on or below `o`, shown or not.
std::vector<const eng::GameObject*> textsBelow(const eng::GameObject* o) {
  std::vector<const eng::GameObject*> out;
  if (o->getComponent<eng::Text>()) out.push_back(o);
  for (const eng::GameObject* c : o->children())
    for (const eng::GameObject* t : textsBelow(c)) out.push_back(t);
  return out;
}

// An overlay of a scene and the picture its words must stay on.
struct Framed {
  const char* scene;
  const char* overlay;
  const char* frame;
};

class OverlayLayoutTest : public GameFixture, public ::testing::WithParamInterface<Framed> {};

TEST_P(OverlayLayoutTest, EveryWordOfTheOverlayIsInsideItsFrame) {
  const Framed c = GetParam();
  enterScene(c.scene, [](userInfo& u) { u.bossCount = 30; });
  frames(1);
  eng::GameObject* overlay = find(c.overlay);
  ASSERT_NE(overlay, nullptr);
  eng::GameObject* frame = overlay->find(c.frame);
  ASSERT_NE(frame, nullptr);
  const Box f = boxOf(frame);
  const auto texts = textsBelow(overlay);
  ASSERT_FALSE(texts.empty());
  for (const eng::GameObject* t : texts) EXPECT_TRUE(inside(boxOf(t), f)) << c.overlay << ": " << t->name;
  // the dimmer behind takes the whole screen and nearly all of its light
  const eng::GameObject* dim = overlay->find("dim");
  ASSERT_NE(dim, nullptr);
  EXPECT_GE(dim->getComponent<eng::Image>()->color.a, 0.8f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, OverlayLayoutTest,
                         ::testing::Values(Framed{"Game", "tutorial", "frame"}, Framed{"Stage", "openingObject", "frame"},
                                           Framed{"Game", "adsloading", "card"}, Framed{"Game", "bloading", "card"},
                                           Framed{"Stage", "adsloading", "card"}, Framed{"Boss", "loading", "card"},
                                           Framed{"Avata", "loading", "card"}));

// The picture pages leave the top bar (the currencies) uncovered.
TEST_F(FieldLayoutTest, PicturePagesStayBelowTheCurrencies) {
  enterScene("Game");
  frames(1);
  const Box pill = boxOf(find("goldTextPill"));
  for (const char* page : {"tutorials[0]", "tutorials[3]"}) EXPECT_LT(boxOf(find(page)).y1, pill.y0) << page;
}

// The tutorial's page count ("1 / 4") sits inside its picture's frame, clear of the
// frame's cut corner: the frame's inner edge lies 10 px of the 960 px picture inside
// its edge, its corners cut 20 px along the centre line of an 8 px stroke.
TEST_F(FieldLayoutTest, TheTutorialsPageCountSitsInsideThePicturesFrame) {
  enterScene("Game");
  frames(1);
  for (int i = 0; i < art::kTutorialPages; ++i) {
    const std::string page = "tutorials[" + std::to_string(i) + "]";
    const eng::GameObject* pg = world().find(page, true);
    ASSERT_NE(pg, nullptr) << page;
    const Box pic = boxOf(pg->find("picture"));
    const Box count = boxOf(pg->find("page"));
    const float s = (pic.x1 - pic.x0) / 960.0f;
    const float cx = (pic.x0 + pic.x1) * 0.5f, cy = (pic.y0 + pic.y1) * 0.5f;
    const float hw = (pic.x1 - pic.x0) * 0.5f - 10 * s, hh = (pic.y1 - pic.y0) * 0.5f - 10 * s;
    const float cut = (pic.x1 - pic.x0) * 0.5f + (pic.y1 - pic.y0) * 0.5f - (12 + 20 + 4 * std::sqrt(2.0f)) * s;
    for (const float x : {count.x0, count.x1})
      for (const float y : {count.y0, count.y1}) {
        const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        EXPECT_LE(dx, hw) << page << " at (" << x << ", " << y << ")";
        EXPECT_LE(dy, hh) << page << " at (" << x << ", " << y << ")";
        EXPECT_LE(dx + dy, cut) << page << " reaches into the cut corner at (" << x << ", " << y << ")";
      }
  }
}

// A slide-in panel, opened, stands just above the screen's bottom edge (its frame
// not cut by the window): every button of the row under it is either hidden whole
// or left whole beside it, none half covered, and the fire control stays in view.
struct Docked {
  const char* scene;
  const char* open;
  const char* panel;
};

class DockLayoutTest : public GameFixture, public ::testing::WithParamInterface<Docked> {};

TEST_P(DockLayoutTest, AnOpenPanelStandsAboveTheBottomEdgeAndCoversNoButtonByHalf) {
  const Docked c = GetParam();
  enterScene(c.scene, [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
  });
  frames(1);
  eng::Button* open = button(c.open);
  ASSERT_NE(open, nullptr);
  open->click();
  seconds(0.5f);
  ASSERT_TRUE(active(c.panel));
  const Box b = boxOf(find(c.panel));
  // the panel picture's frame is drawn 5 units inside its edges
  const Box frame{b.x0 + 5, b.y0 + 5, b.x1 - 5, b.y1 - 5};
  EXPECT_GE(frame.y0, -356.0f) << c.panel << " sits on the window's edge";
  EXPECT_LE(frame.y0, -350.0f) << c.panel;
  EXPECT_GE(frame.x0, -634.0f) << c.panel;
  EXPECT_LE(frame.x1, 634.0f) << c.panel;
  for (const char* under : {"bossRoom", "dButton", "ReinButton", "AdsButtons[0]", "AdsButtons[1]", "fireButton"}) {
    eng::GameObject* o = world().find(under, true);
    if (!o || o->sceneId() != world().sceneId()) continue;
    const Box u = boxOf(o);
    const bool clear = u.x1 <= frame.x0 || u.x0 >= frame.x1 || u.y1 <= frame.y0 || u.y0 >= frame.y1;
    const bool hidden = inside(u, frame);
    EXPECT_TRUE(clear || hidden || std::string(under) == "fireButton") << under << " shows half under " << c.panel;
    // below the panel nothing of the row peeks out
    if (!clear) {
      EXPECT_GE(u.y0, frame.y0) << under << " peeks out under " << c.panel;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, DockLayoutTest,
                         ::testing::Values(Docked{"Game", "reinforceButton", "reinforcePanel"},
                                           Docked{"Game", "auraButton", "auraPanel"},
                                           Docked{"Stage", "petButton", "PatPanel"}));

// The current boss's halo in the marker row lights its own slot only: it reaches no
// other slot, whichever boss is next.
TEST_F(FieldLayoutTest, TheCurrentBossHaloReachesNoNeighbour) {
  for (const int count : {0, 6, 14, 15, 29}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    enterScene("Boss", [count](userInfo& u) { u.bossCount = count; });
    frames(1);
    const eng::GameObject* halo = world().find("current", true);
    ASSERT_NE(halo, nullptr);
    const Box h = boxOf(halo);
    int own = 0;
    for (const eng::GameObject* slot : halo->parent()->children()) {
      if (slot->name != "slot") continue;
      const Box b = boxOf(slot);
      if (inside(b, h)) {
        ++own;
        continue;
      }
      const bool apart = b.x1 <= h.x0 || b.x0 >= h.x1 || b.y1 <= h.y0 || b.y0 >= h.y1;
      EXPECT_TRUE(apart) << "the halo overlaps the slot at (" << b.x0 << ", " << b.y0 << ")";
    }
    EXPECT_EQ(own, 1);
  }
}

// The buff marks read the same in every play scene: the buff icons, not the upgrade
// ones.
class BuffMarkLookTest : public GameFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BuffMarkLookTest, TheThreeMarksShowTheBuffIcons) {
  enterScene(GetParam(), [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
  });
  frames(1);
  for (int i = 0; i < 3; ++i) {
    const std::string mark = "buffMarks[" + std::to_string(i) + "]";
    eng::GameObject* icon = world().find(mark + "/icon");
    ASSERT_NE(icon, nullptr) << mark;
    EXPECT_EQ(icon->getComponent<eng::Image>()->sprite, art::icon("buff" + std::to_string(i + 1))) << mark;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, BuffMarkLookTest, ::testing::Values("Game", "Boss", "Stage"));

}  // namespace
