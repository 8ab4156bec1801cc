// The shared parts of the play-scene controllers on a bare world: floating numbers
// with their outline colours and short life, hit effects from their pool, and the
// automatic and hold fire timers.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/CsEffect.h"
#include "combat/CsFont.h"
#include "combat/CsPlayController.h"
#include "engine/Ui.h"
#include "tests/support/ShootingFixture.h"

namespace {

TEST_F(ShootingTest, NumbersOutlineByMarkerAndReturnAfterHalfASecond) {
  struct Case {
    int32_t t;
    eng::Color outline;
  } cases[] = {
      {0, {0, 23.0f / 255.0f, 1, 1}},
      {1, {1, 0, 0, 1}},
      {2, {200.0f / 255.0f, 0, 1, 1}},
      {7, {0, 23.0f / 255.0f, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(CsPlayController::hudOutline(c.t), c.outline) << c.t;

  ctl->Hud_On({0, 0, 0}, 1234567, 2);
  ASSERT_EQ(ctl->hud_texts.size(), 1u);
  eng::Text* shown = form->child(0)->getComponent<eng::Text>();
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  EXPECT_EQ(shown->text, "1,234,567");
  EXPECT_EQ(shown->outlineColor, (eng::Color{200.0f / 255.0f, 0, 1, 1}));
  // the world origin is the middle of the screen, the middle of the numbers' rectangle
  EXPECT_NEAR(shown->gameObject()->localPosition.x, 0.0f, 1e-3f);
  EXPECT_NEAR(shown->gameObject()->localPosition.y, 0.0f, 1e-3f);
  ctl->Hud_On({5, 2.5f, 0}, 9, 0);
  EXPECT_TRUE(ctl->hud_texts.empty());
  eng::GameObject* second = form->child(1);
  EXPECT_NEAR(second->localPosition.x, 5 * 72.0f, 1e-2f);
  EXPECT_NEAR(second->localPosition.y, 2.5f * 72.0f, 1e-2f);
  ctl->Hud_On({0, 0, 0}, 1, 1);  // none free: nothing shows, nothing breaks
  frames(25);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  frames(10);
  EXPECT_FALSE(shown->gameObject()->activeSelf());
  EXPECT_EQ(ctl->hud_texts.size(), 2u);
}

// Held fire at one point: numbers spread over the rows the scene gives, never two in
// a row on the same one, criticals larger, every number fading out over its life,
// and none of it drawn from the game's own stream.
TEST_F(ShootingTest, NumbersAtOnePointSpreadOverRowsFadeAndLeaveTheGameStreamAlone) {
  for (int i = 0; i < 8; ++i) {
    eng::GameObject* t = world->createObject("number", form);
    t->addComponent<eng::RectTransform>();
    auto* text = t->addComponent<eng::Text>();
    auto* f = t->addComponent<CsFont>();
    f->text = text;
    ctl->link(*f);
    t->setActive(false);
  }
  ctl->hud_texts.clear();
  ctl->takeHudTexts(form);
  for (eng::GameObject* o : form->children()) {
    o->getComponent<CsFont>()->size = 28;
    o->getComponent<CsFont>()->criticalSize = 38;
  }
  ctl->hudSpread = {60, 80};
  ctl->hudRows = 5;
  const uint64_t gameDraws = world->random().draws();

  float lastY = 1e9f;
  for (int i = 0; i < 10; ++i) {
    eng::Text* next = ctl->hud_texts.front().get();
    ctl->Hud_On({0, 0, 0}, 77, i % 2 == 0 ? 1 : 0);
    const eng::Vec3 p = next->gameObject()->localPosition;
    EXPECT_LE(std::fabs(p.x), 60.0f) << i;
    // rows 40 apart from -80 to 80
    const float row = (p.y + 80.0f) / 40.0f;
    EXPECT_NEAR(row, std::round(row), 1e-3f) << i;
    EXPECT_GE(row, -1e-3f) << i;
    EXPECT_LE(row, 4.0f + 1e-3f) << i;
    EXPECT_NE(p.y, lastY) << "number " << i << " took the row of the one before";
    lastY = p.y;
    EXPECT_EQ(next->fontSize, i % 2 == 0 ? 38.0f : 28.0f) << i;
    EXPECT_EQ(next->color.a, 1.0f);
  }
  EXPECT_EQ(world->random().draws(), gameDraws);

  // the first number: solid at first, faint near its end, gone at 0.5 s
  eng::Text* first = form->child(0)->getComponent<eng::Text>();
  frames(5);
  EXPECT_EQ(first->color.a, 1.0f);
  frames(15);
  EXPECT_LT(first->color.a, 0.4f);
  EXPECT_GT(first->color.a, 0.0f);
  frames(10);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(CsFont::opacityAt(0.0f), 1.0f);
  EXPECT_EQ(CsFont::opacityAt(CsFont::kShowSeconds), 0.0f);
}

TEST_F(ShootingTest, EffectsComeFromThePoolAndGoBackWhenTheyEnd) {
  eng::Prefab fx{"effect", [](eng::World& w, eng::GameObject* parent) {
                   eng::GameObject* o = w.createObject("effect", parent);
                   o->setActive(false);
                   o->addComponent<CsEffect>();
                   return o;
                 }};
  ctl->buildEffects(fx, nullptr, 2);
  ASSERT_EQ(ctl->effects.size(), 2u);
  eng::GameObject* first = ctl->effects.front().get();
  ctl->effectActiveIn({1, 2, 0});
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->worldPosition(), (eng::Vec3{1, 2, 0}));
  EXPECT_EQ(ctl->effects.size(), 1u);
  first->getComponent<CsEffect>()->invoke("OnSetActive");
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(ctl->effects.back().get(), first);
}

TEST_F(ShootingTest, HoldFireAddsUpAndAutomaticFireWaitsThreeSeconds) {
  ctl->pressButton();
  EXPECT_TRUE(ctl->press);
  ctl->holdFireStep(0.03125f);
  EXPECT_EQ(ctl->shots, 0);
  ctl->holdFireStep(0.03125f);
  EXPECT_EQ(ctl->shots, 1);
  ctl->upButtone();
  ctl->holdFireStep(1.0f);
  EXPECT_EQ(ctl->shots, 1);
  ctl->autoFireStep(2.5f);
  EXPECT_EQ(ctl->shots, 1);
  ctl->autoFireStep(0.5f);
  EXPECT_EQ(ctl->shots, 2);
  ctl->pressButton();
  ctl->onApplicationPause(true);
  EXPECT_FALSE(ctl->press);
}

// Held fire repeats every 0.05 s whatever the frame rate: the time past a shot counts
// towards the next one (one shot a frame at most).
TEST_F(ShootingTest, HeldFireShootsTwentyTimesASecondAtAnyFrameRate) {
  const struct {
    int fps;
    int shots;  // in 10 s of holding
  } cases[] = {{20, 200}, {24, 200}, {30, 200}, {40, 200}, {50, 200}, {60, 200},
               {72, 200}, {90, 200}, {120, 200}, {144, 200}, {15, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    ctl->shots = 0;
    ctl->pressTime = 0;
    ctl->pressButton();
    const float dt = 1.0f / static_cast<float>(c.fps);
    for (int i = 0; i < c.fps * 10; ++i) ctl->holdFireStep(dt);
    EXPECT_NEAR(ctl->shots, c.shots, 1);
    ctl->upButtone();
  }
}

}  // namespace
