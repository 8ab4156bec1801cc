// The shared shooting pieces on a bare world: projectile flight, recall and spin,
// floating numbers with their outline colours and short life, hit effects, the
// shake, and the automatic and hold fire timers.
#include <gtest/gtest.h>

#include <memory>

#include "combat/CsBullet.h"
#include "combat/CsEffect.h"
#include "combat/CsFont.h"
#include "combat/CsPlayController.h"
#include "combat/Shake.h"
#include "core/Manager.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/World.h"

namespace {

// A controller that only counts its shots.
class TestController : public CsPlayController {
 public:
  TestController() : CsPlayController(PlayRole::Boss) {}
  // Both timers go back to zero with a shot, so the hold and automatic fire tests count their next
  // wait from the last shot, whichever timer fired it.
  void attack() override {
    autoTime = 0;
    pressTime = 0;
    ++shots;
  }
  int shots = 0;
};

// Each test gets a new world holding one controller, a canvas and a form with two pooled numbers.
// The controller and form are raw pointers into that world, so they are valid only between SetUp
// and TearDown.
class ShootingTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  // The numbers must be linked, switched off and children of the form before takeHudTexts gathers
  // them, and the closing frame lets the new objects run once before the test body.
  void SetUp() override {
    // a fresh world: its own tweens, and its random stream at seed 1
    world = std::make_unique<eng::World>();
    ctl = world->createObject("controller")->addComponent<TestController>();
    eng::GameObject* canvas = world->createObject("canvas");
    canvas->addComponent<eng::RectTransform>()->size = {1280, 720};
    form = world->createObject("hudform", canvas);
    form->addComponent<eng::RectTransform>()->size = {1280, 720};
    // Two numbers are enough to show one, place a second elsewhere, and still have a third request
    // meet an empty pool.
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* t = world->createObject("number", form);
      t->addComponent<eng::RectTransform>();
      auto* text = t->addComponent<eng::Text>();
      auto* f = t->addComponent<CsFont>();
      f->text = text;
      ctl->link(*f);
      t->setActive(false);
    }
    ctl->parentRectTrans = form;
    ctl->takeHudTexts(form);
    frames(1);
  }
  void TearDown() override {
    world.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick(kFrame);
  }
  // A projectile of `skin`: a glow object with a core child.
  eng::Prefab bullet(int skin) {
    // The skin is captured by value because the prefab builds its objects after bullet() has
    // returned.
    return {"bullet", [skin](eng::World& w, eng::GameObject* parent) {
              eng::GameObject* o = w.createObject("bullet", parent);
              o->addComponent<CsBullet>()->index = skin;
              eng::GameObject* core = w.createObject("core", o);
              core->tag = "bullet";
              return o;
            }};
  }

  std::unique_ptr<eng::World> world;
  TestController* ctl = nullptr;
  eng::GameObject* form = nullptr;
};

TEST_F(ShootingTest, ProjectilesFlyOnTheFixedStepAndReturnAtTheTopOrRightBound) {
  ctl->buildBullets(bullet(0), nullptr, 3, 0);
  ASSERT_EQ(ctl->bullets.size(), 3u);
  for (auto& b : ctl->bullets) {
    // Pooled projectiles wait inactive and already know their owner. With this controller's Boss
    // role that is csBoss, while csGame stays empty.
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->getComponent<CsBullet>()->csBoss.get(), ctl);
    EXPECT_FALSE(b->getComponent<CsBullet>()->csGame);
  }
  // At 12 units per second a fixed step of 0.02 s moves 0.24 units. From y = 3.5 the heights are
  // 3.74, 3.98 and 4.22, so the third step passes 4; from x = 6.5 the third step likewise reaches
  // 7.22, past 7. Both are back well within the five steps run below.
  struct Case {
    eng::Vec3 from;
    float rot;
    bool recalled;
  } cases[] = {
      {{0, 3.5f, 0}, 0.0f, true},     // up through y = 4
      {{6.5f, 0, 0}, -90.0f, true},   // right through x = 7
      {{0, 0, 0}, 180.0f, false},     // down: never
  };
  std::vector<eng::GameObject*> shots;
  // All three are launched before any frame runs, so none can return early and the pool is truly
  // empty for the next two checks.
  for (const Case& c : cases) shots.push_back(ctl->launchBullet(c.from, c.rot));
  EXPECT_TRUE(ctl->bullets.empty());
  EXPECT_EQ(ctl->launchBullet({0, 0, 0}, 0), nullptr) << "an empty pool gives no projectile";
  frames(6);  // 0.1 s: 5 fixed steps of 0.02 s at 12 units per second
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(!shots[i]->activeSelf(), cases[i].recalled) << i;
  EXPECT_EQ(ctl->bullets.size(), 2u);
  EXPECT_NEAR(shots[2]->worldPosition().y, -12.0f * 0.1f, 1e-4f);
  // Ten more seconds carry it another 120 units down, far beyond the distance at which the other
  // two bounds act.
  frames(600);
  EXPECT_TRUE(shots[2]->activeSelf()) << "leaving downwards it is never recalled";
}

TEST_F(ShootingTest, SkinZeroFliesStraightOthersSpinToPlusOrMinus720) {
  // Launches are expected to hand out projectiles in the order they were built, so skin 0 comes
  // first and skin 4 second.
  ctl->buildBullets(bullet(0), nullptr, 1, 0);
  ctl->buildBullets(bullet(4), nullptr, 1, 4);
  eng::GameObject* plain = ctl->launchBullet({-5, -3, 0}, 180.0f);
  eng::GameObject* spun = ctl->launchBullet({-5, -3, 0}, 180.0f);
  // Half a second is well inside the spin, so the core of skin 4 must have left its launch angle
  // while that of skin 0 still holds it.
  frames(30);
  EXPECT_FLOAT_EQ(plain->child(0)->worldRotationZ(), 180.0f);
  const float mid = spun->child(0)->worldRotationZ();
  EXPECT_NE(mid, 180.0f);
  frames(150);  // past 2.5 s
  const float end = spun->child(0)->worldRotationZ();
  // The comparison is exact because the spin must land on its end value, and either sign passes,
  // so the test does not depend on the direction chosen.
  EXPECT_TRUE(end == 720.0f || end == -720.0f) << end;
}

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
  // Marker 7 stands for any value without a colour of its own: it gets the same blue as marker 0.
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
  // The expected scale is 72 form units to one world unit, so x = 5 lands at 360 and y = 2.5 at
  // 180 from the middle.
  EXPECT_NEAR(second->localPosition.x, 5 * 72.0f, 1e-2f);
  EXPECT_NEAR(second->localPosition.y, 2.5f * 72.0f, 1e-2f);
  ctl->Hud_On({0, 0, 0}, 1, 1);  // none free: nothing shows, nothing breaks
  // The two waits straddle the half second: 25 frames are about 0.42 s, and 35 in total about 0.58
  // s.
  frames(25);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
  frames(10);
  EXPECT_FALSE(shown->gameObject()->activeSelf());
  EXPECT_EQ(ctl->hud_texts.size(), 2u);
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
  // The pointer is taken before the effect leaves the pool, so the same object can be recognised
  // when it comes back.
  eng::GameObject* first = ctl->effects.front().get();
  ctl->effectActiveIn({1, 2, 0});
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->worldPosition(), (eng::Vec3{1, 2, 0}));
  EXPECT_EQ(ctl->effects.size(), 1u);
  // Calling the handler by name ends the effect at once, without waiting for it to play out.
  first->getComponent<CsEffect>()->invoke("OnSetActive");
  EXPECT_FALSE(first->activeSelf());
  // A finished effect goes to the back while new ones are taken from the front, so the pool is
  // used in rotation.
  EXPECT_EQ(ctl->effects.back().get(), first);
}

TEST_F(ShootingTest, ShakeJittersFallsByItsDecayAndSettlesAtTheOrigin) {
  eng::GameObject* target = world->createObject("target");
  eng::Vec3 origin{1, 1, 0};
  float intensity = 0.01f;
  float decay = 0.002f;
  // The shake keeps working through these pointers on later frames, so origin, intensity and decay
  // must outlive the frames it runs in.
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  // the first step ran within the call
  EXPECT_NEAR(intensity, 0.008f, 1e-6f);
  EXPECT_NE(target->localPosition, origin);
  // From 0.008 the four frames give 0.006, 0.004, 0.002 and then nothing left.
  frames(4);
  EXPECT_LE(intensity, 0.0f);
  frames(2);
  // Equality is exact: the target is put back on the origin itself, not merely left close to it.
  EXPECT_EQ(target->localPosition, origin);
  // two shakes at once lower the one intensity twice a frame
  intensity = 0.02f;
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  // Each call runs its own first step, so the intensity goes 0.02, 0.018, 0.016 before any frame;
  // the next frame takes it through 0.014 to 0.012.
  EXPECT_NEAR(intensity, 0.016f, 1e-6f);
  frames(1);
  EXPECT_NEAR(intensity, 0.012f, 1e-6f);
}

TEST_F(ShootingTest, HoldFireAddsUpAndAutomaticFireWaitsThreeSeconds) {
  ctl->pressButton();
  EXPECT_TRUE(ctl->press);
  // 0.03125 is 1/32 and exact in binary, so the sums carry no rounding. One step is too short to
  // fire, while two, 0.0625 s, are enough.
  ctl->holdFireStep(0.03125f);
  EXPECT_EQ(ctl->shots, 0);
  ctl->holdFireStep(0.03125f);
  EXPECT_EQ(ctl->shots, 1);
  ctl->upButtone();
  // After release even a whole second of steps fires nothing, because holding counts only while
  // press is set.
  ctl->holdFireStep(1.0f);
  EXPECT_EQ(ctl->shots, 1);
  // The last shot cleared autoTime, so 2.5 s is still short and the further 0.5 s makes exactly 3.
  ctl->autoFireStep(2.5f);
  EXPECT_EQ(ctl->shots, 1);
  ctl->autoFireStep(0.5f);
  EXPECT_EQ(ctl->shots, 2);
  ctl->pressButton();
  // Pausing the application lets go of a held button, so fire does not carry on after the return.
  ctl->onApplicationPause(true);
  EXPECT_FALSE(ctl->press);
}

}  // namespace
