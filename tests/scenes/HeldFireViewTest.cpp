// Held fire at the strongest stats, watched frame by frame as a player sees it: on
// the planet field a hit is always in view (a number wholly inside the window and
// clear of the head-up display), and in the planet dungeon no two numbers cover each
// other, none covers the monster or its health bar, and each is in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/ScreenBoxes.h"

namespace {

using screen::Box;

// Every upgrade at its last row and the strongest aura.
void strongest(userInfo& u) {
  u.tutorial = 4;
  u._inc = 1000;
  u._pro = 1000;
  u._per = 1000;
  u.putAura = 5;
}

class HeldFireFieldTest : public FieldFixture {};

TEST_F(HeldFireFieldTest, AHitIsInViewAllTheTime) {
  play(strongest);
  ASSERT_EQ(manager().UserReinforce.r.size(), 1001u);
  // the first planets are on their way
  seconds(3);
  g()->pressButton();
  // the first shots on their way to where planets come
  seconds(1);
  const auto hud = screen::hudParts(world());
  int run = 0, longest = 0, hits = 0;
  for (int f = 0; f < 20 * 60; ++f) {
    frames(1);
    bool any = false;
    for (const eng::GameObject* n : screen::shownNumbers(world())) {
      ++hits;
      any = any || screen::seen(screen::digitsBox(n), hud);
    }
    run = any ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  g()->upButtone();
  std::printf("field, held fire at the strongest stats: longest run without a hit in view %d frames\n", longest);
  ASSERT_GT(hits, 0);
  // a planet comes every 0.5 s and dies in sight as it comes: a number is in view
  // all the time but for a frame between two
  EXPECT_LE(longest, 3);
}

class HeldFireStageTest : public GameFixture {};

TEST_F(HeldFireStageTest, NumbersNeverCoverEachOtherTheMonsterOrItsBar) {
  enterScene("Stage", [](userInfo& u) {
    strongest(u);
    u.bossCount = 30;
    u._Planet = 1;
    u._pat1 = 1000;
    u._pat2 = 1000;
    u.Relic = 10;
    // a monster that outlives the test under this fire
    u._stageCount = 950;
  });
  auto* s = world().findComponent<CsStageManager>();
  ASSERT_NE(s, nullptr);
  CsStageMonster* m = s->csMonster.get();
  ASSERT_NE(m, nullptr);
  frames(2);
  s->pressButton();
  const auto hud = screen::hudParts(world());
  float worstPair = 0, worstMonster = 0;
  int shown = 0, unseen = 0, crits = 0;
  for (int f = 0; f < 8 * 60; ++f) {
    frames(1);
    ASSERT_EQ(world().findComponent<CsStageManager>(), s);
    // the body is where the collider sits, a little larger; the bar as laid out
    const eng::Vec3 at = m->gameObject()->worldPosition();
    const eng::Vec2 off = m->box->offset, size = m->box->size;
    const float k = 72.0f / 0.85f * 0.5f;
    const float cx = (at.x + off.x) * 72.0f, cy = (at.y + off.y) * 72.0f;
    const Box body{cx - size.x * k, cy - size.y * k, cx + size.x * k, cy + size.y * k};
    const Box bar = screen::boxOf(m->slider->gameObject());
    std::vector<Box> boxes;
    for (const eng::GameObject* n : screen::shownNumbers(world())) {
      const Box b = screen::digitsBox(n);
      ++shown;
      crits += n->getComponent<eng::Text>()->text.size() >= 11 ? 1 : 0;
      unseen += screen::seen(b, hud) ? 0 : 1;
      worstMonster = std::max({worstMonster, screen::overlap(b, body), screen::overlap(b, bar)});
      for (const Box& o : boxes) {
        const float smaller = std::min((b.x1 - b.x0) * (b.y1 - b.y0), (o.x1 - o.x0) * (o.y1 - o.y0));
        worstPair = std::max(worstPair, screen::overlap(b, o) / smaller);
      }
      boxes.push_back(b);
    }
  }
  s->upButtone();
  std::printf("stage, held fire at the strongest stats: largest overlap of two numbers %.0f%% of the smaller, "
              "largest cover of the monster or its bar %.0f canvas units squared\n",
              worstPair * 100.0f, worstMonster);
  // the hits are critical hits of nine digits and more, many of them shown
  ASSERT_GT(crits, 100);
  EXPECT_EQ(worstPair, 0.0f);
  EXPECT_EQ(worstMonster, 0.0f);
  EXPECT_EQ(unseen, 0) << "of " << shown;
}

}  // namespace
