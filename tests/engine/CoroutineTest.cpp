// Timed sequences and delayed calls: when they resume (on the frame their time is up,
// at common frame rates), and that they end with their object.
#include <gtest/gtest.h>

#include "engine/Coroutine.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

namespace {
// Starts coroutines and delayed calls on a Probe, steps the world by whole frames and checks the
// locals they write to. Those locals must outlive the coroutine, which holds only pointers to
// them.
Task countFrames(int* n, bool* finished) {
  // The loop never ends, so this destructor runs only when the suspended coroutine is destroyed.
  struct Guard {
    bool* f;
    ~Guard() { *f = true; }
  } g{finished};
  for (;;) {
    ++*n;
    co_await nextFrame();
  }
}
Task waitThenMark(float s, double* at) {
  co_await seconds(s);
  *at = World::current().time();
}
}  // namespace

TEST_F(WorldFixture, SequenceRunsFirstStepAtOnceAndDiesWithItsObject) {
  GameObject* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  frames(1);
  int n = 0;
  bool finished = false;
  p->startCoroutine(countFrames(&n, &finished), "count");
  EXPECT_EQ(n, 1);
  frames(3);
  EXPECT_EQ(n, 4);
  o->setActive(false);
  // locals' destructors ran when the object was deactivated
  EXPECT_TRUE(finished);
  frames(2);
  EXPECT_EQ(n, 4);
}

TEST_F(WorldFixture, SecondsWaitResumesOnTheFrameTheTimeHasPassed) {
  GameObject* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  double at = -1;
  p->startCoroutine(waitThenMark(0.5f, &at), "wait");
  // 29 frames of 1/60 second make about 0.483, so at is still -1; the 30th reaches 0.5.
  frames(29);
  EXPECT_LT(at, 0);
  frames(1);
  EXPECT_NEAR(at, 0.5, 1e-6);
}

// A wait of s seconds resumes on the frame that makes s seconds, not one later, at
// 50 frames a second too, where 25 steps of 0.02 s add up to a hair under 0.5 s; a
// delayed call keeps the same time.
TEST_F(WorldFixture, AWaitResumesOnTheFrameItsTimeIsUpAtCommonFrameRates) {
  const struct {
    float dt;
    float wait;
    int frames;
  } cases[] = {
      {1.0f / 60.0f, 0.5f, 30}, {1.0f / 60.0f, 1.0f, 60}, {0.02f, 0.5f, 25},     {0.02f, 1.0f, 50},
      {0.02f, 0.3f, 15},        {0.02f, 3.0f, 150},       {1.0f / 30.0f, 1.0f, 30}, {1.0f / 144.0f, 1.0f, 144},
      {0.25f, 0.5f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wait << " s in frames of " << c.dt);
    // some time has gone by already, as in a running game
    for (int i = 0; i < 7; ++i) world.tick(c.dt);
    GameObject* o = world.createObject("a");
    auto* p = o->addComponent<Probe>();
    double at = -1;
    int calls = 0;
    const double started = world.time();
    p->startCoroutine(waitThenMark(c.wait, &at), "wait");
    p->invokeAfter(c.wait, [&] { ++calls; }, "later");
    for (int i = 1; i < c.frames; ++i) world.tick(c.dt);
    EXPECT_LT(at, 0);
    EXPECT_EQ(calls, 0);
    world.tick(c.dt);
    EXPECT_NEAR(at - started, c.wait, 1e-5);
    EXPECT_EQ(calls, 1);
    world.destroy(o);
  }
}

TEST_F(WorldFixture, DelayedCallEndsWithObject) {
  GameObject* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  int calls = 0;
  p->invokeAfter(0.1f, [&] { ++calls; }, "later");
  frames(10);
  EXPECT_EQ(calls, 1);
  p->invokeAfter(0.1f, [&] { ++calls; }, "later");
  // The second call is still waiting here, and deactivating the object drops it.
  o->setActive(false);
  frames(10);
  EXPECT_EQ(calls, 1);
}
