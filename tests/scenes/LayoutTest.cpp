// Where the scenes put things, as a player sees them: planets fly in clear of the
// head-up display, picture pages keep their captions inside their frame, the busy
// notice holds its words on a card of its own, and the slide-in panels sit flush on
// the screen's bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Format.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "scenes/Art.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/ScreenBoxes.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"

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
  return screen::hudObjects(w, [](const eng::GameObject& c) { return c.getComponent<eng::Image>() != nullptr; });
}

class FieldLayoutTest : public FieldFixture {};

// Planets appear in the open sky where the shots aimed at them reach, every kind
// whole in the window and clear of every head-up picture, and keep clear of them all
// the way to the home planet: a kill, at entry or later, is never under one.
TEST_F(FieldLayoutTest, EveryPlanetFliesToTheHomePlanetClearOfTheHeadUpDisplay) {
  play();
  frames(2);
  const auto hud = hudPictures(world());
  ASSERT_GT(hud.size(), 20u);
  ASSERT_FALSE(g()->spawnPoints.empty());
  for (int kind = 1; kind <= 5; ++kind) {
    const float r = art::planetRadius(kind) * kCanvasPerUnit;
    ASSERT_GT(r, 20.0f);
    for (auto& s : g()->spawnPoints) {
      const eng::Vec3 a = s->worldPosition();
      // shots are recalled at y 4 and x 7: short of those a shot reaches the point
      EXPECT_LT(a.y, 4.0f) << s->name;
      EXPECT_LT(a.x, 7.0f) << s->name;
      // the planet is seen whole from its first frame
      EXPECT_TRUE(inside({a.x * kCanvasPerUnit - r, a.y * kCanvasPerUnit - r, a.x * kCanvasPerUnit + r,
                          a.y * kCanvasPerUnit + r},
                         {-640, -360, 640, 360}))
          << "kind " << kind << " at " << s->name;
      for (auto& rp : g()->recallPoints) {
        const eng::Vec3 b = rp->worldPosition();
        for (int i = 0; i <= 400; ++i) {
          const float t = static_cast<float>(i) / 400.0f;
          const eng::Vec2 p{(a.x + (b.x - a.x) * t) * kCanvasPerUnit, (a.y + (b.y - a.y) * t) * kCanvasPerUnit};
          // it strikes the home planet at y -3.59 or x -6.38 and is gone
          if (p.y <= -3.59f * kCanvasPerUnit || p.x <= -6.38f * kCanvasPerUnit) break;
          for (const eng::GameObject* h : hud)
            ASSERT_GE(distance(p, boxOf(h)), r) << "kind " << kind << " from " << s->name << " to " << rp->name
                                                 << " passes under " << h->name << " at (" << p.x << ", " << p.y << ")";
        }
      }
    }
  }
}

// A number at the extremes of the field (a kill at a planet's entry, at the moment
// it reaches the home planet, at the window's corners), of the longest critical hit,
// lies wholly in the window and clear of every picture and word of the head-up
// display.
struct NumberAt {
  const char* where;
  eng::Vec3 at;  // world position; (0, 0, 0) with `spawn` >= 0: that spawn point
  int spawn;
  int32_t marker;
};

void PrintTo(const NumberAt& c, std::ostream* os) { *os << c.where; }

class FieldNumberTest : public FieldFixture, public ::testing::WithParamInterface<NumberAt> {};

TEST_P(FieldNumberTest, TheNumberIsWhollyInViewAndClearOfTheHeadUpDisplay) {
  const NumberAt c = GetParam();
  play();
  frames(2);
  const eng::Vec3 at = c.spawn >= 0 ? g()->spawnPoints.at(static_cast<size_t>(c.spawn))->worldPosition() : c.at;
  const auto hud = screen::hudParts(world());
  ASSERT_GT(hud.size(), 20u);
  // every row of the spread, the longest amount and a short one
  for (int64_t d : {int64_t{99'999'999'999'999}, int64_t{7}}) {
    for (int i = 0; i < 12; ++i) {
      g()->Hud_On(at, d, c.marker);
      const auto shown = screen::shownNumbers(world());
      ASSERT_FALSE(shown.empty());
      for (const eng::GameObject* n : shown) {
        const Box b = screen::digitsBox(n);
        ASSERT_TRUE(inside(b, screen::kWindow)) << c.where << ": " << n->getComponent<eng::Text>()->text << " at ("
                                                << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1 << ")";
        for (const eng::GameObject* h : hud)
          ASSERT_EQ(screen::overlap(b, boxOf(h)), 0.0f) << c.where << ": the number covers " << h->name;
      }
    }
    seconds(0.6f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Field, FieldNumberTest,
    ::testing::Values(NumberAt{"the nearest spawn", {}, 0, 1}, NumberAt{"the farthest spawn", {}, 6, 2},
                      NumberAt{"a middle spawn", {}, 3, 0}, NumberAt{"the home planet", {-6.38f, -3.59f, 0}, -1, 1},
                      NumberAt{"the top right corner", {8.8f, 4.95f, 0}, -1, 2},
                      NumberAt{"the top left corner", {-8.8f, 4.95f, 0}, -1, 0},
                      NumberAt{"the bottom right corner", {8.8f, -4.95f, 0}, -1, 1},
                      NumberAt{"the bottom left corner", {-8.8f, -4.95f, 0}, -1, 1},
                      NumberAt{"over the currencies", {0.0f, 4.5f, 0}, -1, 0}));

// The dungeon's rows of numbers: each holds the longest critical hit whole in the
// window, clear of the head-up display, of every monster's body and health bar, of the
// pets' strike over the bar, and of every other row.
class StageRowsTest : public GameFixture {};

TEST_F(StageRowsTest, EveryRowHoldsTheLongestHitClearOfAllElse) {
  // everything at its strongest: the last rows, every achievement, relic and pet
  enterScene("Stage", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
    u._inc = u._pro = u._per = 1000;
    u._pat1 = u._pat2 = u._pat3 = 1000;
    u.Relic = 10;
    u.putAura = 5;
    for (auto& a : u.achievements) a = 1;
  });
  frames(2);
  auto* s = world().findComponent<CsStageManager>();
  ASSERT_NE(s, nullptr);
  CsStageMonster* m = s->csMonster.get();
  ASSERT_GE(s->hudSlots.size(), 4u);
  const auto hud = screen::hudParts(world());
  // the largest critical hit those give (the aura's roll decides), to be measured in
  // each row
  int64_t largest = 0;
  for (int i = 0; i < 300; ++i) largest = std::max(largest, m->per_d());
  ASSERT_GT(largest, 99'999'999'999);
  s->Hud_On(m->gameObject()->worldPosition(), largest, 2);
  eng::GameObject* n = nullptr;
  // (the pets' strike on the monster shows beside it)
  for (const eng::GameObject* o : screen::shownNumbers(world()))
    if (o->getComponent<eng::Text>()->text == eng::formatGrouped(largest)) n = const_cast<eng::GameObject*>(o);
  ASSERT_NE(n, nullptr);
  const eng::Vec3 monster = m->gameObject()->worldPosition();
  const Box bar = screen::boxOf(m->slider->gameObject());
  std::vector<Box> rows;
  for (const eng::Vec2 slot : s->hudSlots) {
    n->localPosition = {slot.x, slot.y, 0};
    const Box b = screen::digitsBox(n);
    EXPECT_TRUE(screen::seen(b, hud)) << "row at " << slot.y;
    for (size_t k = 0; k < 11; ++k) {
      // the body a little beyond the collider that covers most of it
      const float cx = (monster.x + m->BoxPos[k].x) * kCanvasPerUnit, cy = (monster.y + m->BoxPos[k].y) * kCanvasPerUnit;
      const float hw = m->BoxSize[k].x / 0.85f * 0.5f * kCanvasPerUnit, hh = m->BoxSize[k].y / 0.85f * 0.5f * kCanvasPerUnit;
      EXPECT_EQ(screen::overlap(b, {cx - hw, cy - hh, cx + hw, cy + hh}), 0.0f) << "row at " << slot.y << ", group " << k;
      // the bar of this group, and the strike of eighteen characters over it
      const eng::Vec3 v = m->MonsterVetor[k];
      const Box barK{v.x + bar.x0 - (bar.x0 + bar.x1) * 0.5f, v.y - 11, v.x + bar.x1 - (bar.x0 + bar.x1) * 0.5f, v.y + 11};
      EXPECT_EQ(screen::overlap(b, barK), 0.0f) << "row at " << slot.y << ", bar of group " << k;
      const float strikeW = 28 * (14 * 0.6f + 4 * 0.5f) + 8;
      EXPECT_EQ(screen::overlap(b, {v.x - strikeW / 2, v.y + 50 - 22, v.x + strikeW / 2, v.y + 50 + 22}), 0.0f)
          << "row at " << slot.y << ", strike of group " << k;
    }
    for (const Box& o : rows) EXPECT_EQ(screen::overlap(b, o), 0.0f) << "row at " << slot.y;
    rows.push_back(b);
  }
}

// Under held fire every row fills and the next hit shows no number until a row is
// free again; the pets' strike over the bar is shown all the same.
TEST_F(StageRowsTest, AHitWithNoFreeRowShowsNoNumberButTheStrikeShows) {
  enterScene("Stage", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
  });
  frames(2);
  auto* s = world().findComponent<CsStageManager>();
  ASSERT_NE(s, nullptr);
  const eng::Vec3 at = s->csMonster->gameObject()->worldPosition();
  const size_t rows = s->hudSlots.size();
  for (size_t i = 0; i < rows + 3; ++i) s->Hud_On(at, 1000 + static_cast<int64_t>(i), 1);
  auto shown = screen::shownNumbers(world());
  EXPECT_EQ(shown.size(), rows);
  // each in a row of its own
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_NE(shown[i]->localPosition.y, shown[j]->localPosition.y);
  s->Hud_On({100, 120, 0}, 55, 3);
  EXPECT_EQ(screen::shownNumbers(world()).size(), rows + 1);
  // the rows come free with their numbers' end
  seconds(0.6f);
  EXPECT_TRUE(screen::shownNumbers(world()).empty());
  s->Hud_On(at, 77, 1);
  EXPECT_EQ(screen::shownNumbers(world()).size(), 1u);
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

// a case's values in test listings, never its bytes
void PrintTo(const Framed& c, std::ostream* os) { *os << c.scene << ": " << c.overlay << " in its " << c.frame; }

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

// a case's values in test listings, never its bytes
void PrintTo(const Docked& c, std::ostream* os) { *os << c.scene << ": " << c.open << " opens " << c.panel; }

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

namespace {

// A planet sent off grows and fades in over a fifth of a second, its body whole to
// the shots from its first frame; a planet used again arrives again.
TEST_F(FieldLayoutTest, APlanetArrivesInTheOpenSkyAndIsWholeAFifthOfASecondLater) {
  play();
  eng::GameObject* p = nullptr;
  for (int i = 0; i < 120 && !p; ++i) {
    frames(1);
    for (eng::GameObject* o : world().findAll("planet1", false))
      if (o->sceneId() == world().sceneId()) p = o;
  }
  ASSERT_NE(p, nullptr);
  const eng::GameObject* pic = p->find("planetSprite");
  ASSERT_NE(pic, nullptr);
  const auto* sr = pic->getComponent<eng::SpriteRenderer>();
  for (int use = 0; use < 2; ++use) {
    EXPECT_LT(pic->localScale.x, 0.7f) << "use " << use;
    EXPECT_LT(sr->color.a, 0.6f) << "use " << use;
    EXPECT_EQ(p->getComponent<eng::Collider>()->radius, art::planetRadius(1));
    seconds(0.25f);
    EXPECT_EQ(pic->localScale.x, 1.0f) << "use " << use;
    EXPECT_EQ(sr->color.a, 1.0f) << "use " << use;
    // back to its pool and sent off again
    p->getComponent<CsPlanet>()->OnSetActive();
    p->setActive(true);
    frames(1);
  }
}

}  // namespace
