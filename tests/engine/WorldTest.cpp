// The object model: links, lifecycle hooks, sequences, tweens, contacts, scenes.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Coroutine.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/World.h"

using namespace eng;

namespace {

struct Probe : Component {
  std::vector<std::string>* log = nullptr;
  void say(const char* s) {
    if (log) log->push_back(s);
  }
  void awake() override { say("awake"); }
  void onEnable() override { say("enable"); }
  void start() override { say("start"); }
  void update() override { say("update"); }
  void onDisable() override { say("disable"); }
  void onDestroy() override { say("destroy"); }
};

struct Hits : Component {
  int entered = 0;
  void onTriggerEnter(Collider&) override { ++entered; }
};

constexpr float kFrame = 1.0f / 60.0f;

struct WorldFixture : ::testing::Test {
  World world;
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick(kFrame);
  }
};

}  // namespace

TEST_F(WorldFixture, RefReadsEmptyOnceTargetIsDestroyed) {
  GameObject* o = world.createObject("a");
  auto* p = o->addComponent<Probe>();
  Ref<GameObject> ro(o);
  Ref<Probe> rp(p);
  EXPECT_EQ(ro.get(), o);
  EXPECT_EQ(rp.get(), p);
  world.destroy(o);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rp);
  frames(1);
  // a new object may reuse the slot; the old link stays empty
  GameObject* b = world.createObject("b");
  EXPECT_FALSE(ro);
  EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(WorldFixture, LifecycleOrderAndInactiveObjectsDoNotThink) {
  std::vector<std::string> log;
  GameObject* o = world.createObject("a");
  o->addComponent<Probe>()->log = &log;
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "enable", "start", "update", "update"}));
  log.clear();
  o->setActive(false);
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"disable"}));
  log.clear();
  o->setActive(true);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"enable", "update"}));
  log.clear();
  world.destroy(o);
  EXPECT_EQ(log, (std::vector<std::string>{"disable", "destroy"}));
}

TEST_F(WorldFixture, ChildOfInactiveParentIsInactiveInHierarchy) {
  GameObject* p = world.createObject("p");
  GameObject* c = world.createObject("c", p);
  std::vector<std::string> log;
  c->addComponent<Probe>()->log = &log;
  p->setActive(false);
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  frames(1);
  // awake waits for the first activation
  EXPECT_TRUE(log.empty() || log == std::vector<std::string>({"awake", "enable", "disable"}));
}

namespace {
Task countFrames(int* n, bool* finished) {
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
  o->setActive(false);
  frames(10);
  EXPECT_EQ(calls, 1);
}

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

TEST_F(WorldFixture, TriggerEnterOnceThenAgainAfterReactivation) {
  GameObject* a = world.createObject("a");
  auto* ca = a->addComponent<Collider>();
  auto* ha = a->addComponent<Hits>();
  GameObject* b = world.createObject("b");
  b->addComponent<Collider>();
  auto* hb = b->addComponent<Hits>();
  (void)ca;
  b->localPosition = {0.5f, 0, 0};
  frames(5);
  EXPECT_EQ(ha->entered, 1);
  EXPECT_EQ(hb->entered, 1);
  b->setActive(false);
  frames(3);
  b->setActive(true);
  frames(3);
  EXPECT_EQ(ha->entered, 2);
  b->localPosition = {5, 0, 0};
  frames(3);
  EXPECT_EQ(ha->entered, 2);
}

TEST_F(WorldFixture, SceneChangeDestroysSceneObjectsButKeepsPersistentOnes) {
  GameObject* keep = nullptr;
  Ref<GameObject> scoped;
  world.registerScene("A", [&](World& w) {
    keep = w.createObject("keep");
    w.dontDestroyOnLoad(keep);
    scoped = w.createObject("scoped");
  });
  world.registerScene("B", [&](World& w) { w.createObject("b"); });
  world.loadScene("A");
  Ref<GameObject> rk(keep);
  auto op = world.loadSceneAsync("B");
  op->allowSceneActivation = false;
  frames(5);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(world.sceneName(), "A");
  op->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(world.sceneName(), "B");
  EXPECT_TRUE(rk);
  EXPECT_FALSE(scoped);
  EXPECT_NE(world.find("b"), nullptr);
}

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

TEST_F(WorldFixture, AnimationEventCallsOperationAtItsTime) {
  GameObject* o = world.createObject("fx");
  o->addComponent<SpriteRenderer>();
  auto* anim = o->addComponent<Animator>();
  anim->clips.push_back({"play", {AnimFrame{}, AnimFrame{}}, false, {{0.2f, "End"}}, ""});
  anim->defaultClip = "play";
  auto* p = o->addComponent<Probe>();
  int ended = 0;
  p->bindOp("End", [&](std::string_view) { ++ended; });
  frames(11);
  EXPECT_EQ(ended, 0);
  frames(2);
  EXPECT_EQ(ended, 1);
  frames(20);
  EXPECT_EQ(ended, 1);
}

TEST(RandomTest, RangeIsHalfOpenAndSeeded) {
  Random a(42), b(42);
  bool sawLo = false, sawHi = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = a.range(1, 101);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 100);
    sawLo |= v == 1;
    sawHi |= v == 100;
    ASSERT_EQ(v, b.range(1, 101));
  }
  EXPECT_TRUE(sawLo && sawHi);
  EXPECT_EQ(a.range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    const Vec3 p = a.insideUnitSphere();
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
  }
}
