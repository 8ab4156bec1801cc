// Timed sequences and delayed calls: when they resume, and that they end with their
// object.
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
