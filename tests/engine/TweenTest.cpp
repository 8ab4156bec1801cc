// Tweens: the default ease, completion on the frame its time is up at common frame
// rates, turns through more than a whole circle, endless loops, and a tween that dies
// with its target.
#include <gtest/gtest.h>

#include "engine/Tween.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

TEST_F(WorldFixture, TweenMovesWithDefaultEaseAndCompletes) {
  GameObject* o = world.createObject("a");
  o->localPosition.y = -420;
  bool done = false;
  doLocalMoveY(o, 0, 0.25f).onComplete([&] { done = true; });
  frames(7);
  // ease out: past the linear midpoint early
  EXPECT_GT(o->localPosition.y, -420 * (1 - 7.0f / 15.0f));
  frames(8);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(o->localPosition.y, 0);
}

// A tween of d seconds ends on the frame that makes d seconds, at 50 frames a second
// too, where 25 steps of 0.02 s add up to a hair under 0.5 s; the frame before, it is
// still under way.
TEST_F(WorldFixture, ATweenEndsOnTheFrameItsTimeIsUpAtCommonFrameRates) {
  const struct {
    float dt;
    float duration;
    int frames;
  } cases[] = {
      {1.0f / 60.0f, 0.5f, 30}, {1.0f / 60.0f, 1.0f, 60}, {0.02f, 0.5f, 25},     {0.02f, 1.0f, 50},
      {0.02f, 0.3f, 15},        {1.0f / 30.0f, 1.0f, 30}, {1.0f / 144.0f, 1.0f, 144}, {0.25f, 0.5f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " s in frames of " << c.dt);
    GameObject* o = world.createObject("a");
    bool done = false;
    Tween t = doLocalMoveY(o, 100, c.duration);
    t.setEase(Ease::Linear).onComplete([&] { done = true; });
    for (int i = 1; i < c.frames; ++i) world.tick(c.dt);
    EXPECT_FALSE(done);
    EXPECT_LT(o->localPosition.y, 100.0f);
    world.tick(c.dt);
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(o->localPosition.y, 100.0f);
    world.destroy(o);
  }
}

TEST_F(WorldFixture, RotationTurnsThroughWholeDifferenceAndLoopsRestart) {
  GameObject* o = world.createObject("a");
  Tween t = doLocalRotateZ(o, 720, 1.0f);
  t.setEase(Ease::Linear);
  frames(30);
  EXPECT_NEAR(o->localRotationZ, 360, 1.0);
  frames(30);
  EXPECT_NEAR(o->localRotationZ, 720, 1e-3);
  EXPECT_FALSE(t.active());
  Tween loop = doLocalRotateZ(o, 360, 0.5f);  // from 0 (720 read as 0)
  loop.setEase(Ease::Linear).setLoops(-1);
  frames(45);
  EXPECT_TRUE(loop.active());
  EXPECT_NEAR(o->localRotationZ, 180, 1.0);
  world.destroy(o);
  frames(1);
  EXPECT_FALSE(loop.active());
}

// Setters hold their targets without a link: a tween is never run once its target
// is destroyed, even by a tween run just before it in the same frame.
TEST_F(WorldFixture, ATweenIsNotRunOnceItsTargetIsDestroyed) {
  GameObject* a = world.createObject("a");
  GameObject* b = world.createObject("b");
  int runsOfB = 0;
  world.tweens().add(a, 0.001f, [](float) {}).onComplete([&] { world.destroy(b); });
  Tween tb = world.tweens().add(b, 1.0f, [&](float) { ++runsOfB; });
  frames(3);
  EXPECT_EQ(runsOfB, 0);
  EXPECT_FALSE(tb.active());
}
