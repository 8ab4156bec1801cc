// Scene loading: background loading held at 0.9, the switch between frames, and
// the objects that survive it.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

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

// Starts and updates run in the order of the objects' creation and of each object's
// components, whatever order they were enabled or added in: a component enabled by
// another's start is started in the same round when it comes later in that order,
// in the round after (still before the updates) when it comes earlier.
namespace {
struct Named : eng::Component {
  std::string name;
  std::vector<std::string>* log = nullptr;
  std::function<void()> onStart;
  void start() override {
    log->push_back(name + ".start");
    if (onStart) onStart();
  }
  std::function<void()> onUpdate;
  void update() override {
    log->push_back(name + ".update");
    if (onUpdate) onUpdate();
  }
  void fixedUpdate() override { log->push_back(name + ".fixed"); }
};
}  // namespace

TEST_F(WorldFixture, StartsAndUpdatesFollowCreationOrderWhateverTheOrderOfEnabling) {
  std::vector<std::string> log;
  auto make = [&](const char* name, eng::GameObject* o) {
    auto* c = o->addComponent<Named>();
    c->name = name;
    c->log = &log;
    return c;
  };
  world.fixedDeltaTime = 1.0f;  // no fixed step in these frames
  eng::GameObject* a = world.createObject("a");
  eng::GameObject* b = world.createObject("b");
  eng::GameObject* c = world.createObject("c");
  a->setActive(false);
  c->setActive(false);
  make("a", a);
  make("b", b)->onStart = [&] {
    a->setActive(true);  // earlier in the order: the next round
    c->setActive(true);  // later: this round
  };
  make("c", c);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b.start", "c.start", "a.start", "a.update", "b.update", "c.update"}));

  // a component added later to the first object updates in that object's place
  log.clear();
  make("a2", a);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a2.start", "a.update", "a2.update", "b.update", "c.update"}));

  // disabled, inactive and destroyed components drop out of the phases; enabled
  // again, they come back in their place
  log.clear();
  b->getComponent<Named>()->setEnabled(false);
  world.destroy(c);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.update", "a2.update"}));
  log.clear();
  b->getComponent<Named>()->setEnabled(true);
  make("d", world.createObject("d"));
  world.tick(1.0f);  // one fixed step
  EXPECT_EQ(log, (std::vector<std::string>{"d.start", "a.fixed", "a2.fixed", "b.fixed", "d.fixed", "a.update",
                                           "a2.update", "b.update", "d.update"}));
}

// What one component does to the others while the update pass runs decides who else
// runs in that pass: each runs when the pass reaches it in creation order if it is
// running then, whatever happened before.
TEST_F(WorldFixture, ChangesDuringAPassTakeEffectWhereThePassHasNotYetBeen) {
  struct Case {
    const char* what;
    std::function<void(std::vector<eng::GameObject*>&)> byB;  // run in b's update; objects a, b, c, d
    std::vector<std::string> pass;                             // that frame's updates
  };
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<eng::GameObject*>&) {}, {"a", "b", "c"}},
      {"deactivates a later one", [](std::vector<eng::GameObject*>& o) { o[2]->setActive(false); }, {"a", "b"}},
      {"activates a later one", [](std::vector<eng::GameObject*>& o) { o[3]->setActive(true); }, {"a", "b", "c", "d"}},
      {"deactivates an earlier one", [](std::vector<eng::GameObject*>& o) { o[0]->setActive(false); }, {"a", "b", "c"}},
      {"deactivates and reactivates itself", [](std::vector<eng::GameObject*>& o) {
         o[1]->setActive(false);
         o[1]->setActive(true);
       }, {"a", "b", "c"}},
      {"deactivates itself and a later one, then activates d", [](std::vector<eng::GameObject*>& o) {
         o[1]->setActive(false);
         o[2]->setActive(false);
         o[3]->setActive(true);
       }, {"a", "b", "d"}},
      {"turns a later one off and on again", [](std::vector<eng::GameObject*>& o) {
         o[2]->setActive(false);
         o[2]->setActive(true);
       }, {"a", "b", "c"}},
      {"disables a later component", [](std::vector<eng::GameObject*>& o) { o[2]->getComponent<Named>()->setEnabled(false); }, {"a", "b"}},
      {"destroys a later one", [](std::vector<eng::GameObject*>& o) { o[2]->world().destroy(o[2]); }, {"a", "b"}},
      {"destroys itself", [](std::vector<eng::GameObject*>& o) { o[1]->world().destroy(o[1]); }, {"a", "b", "c"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    eng::World w;
    w.fixedDeltaTime = 1.0f;  // no fixed step in these frames
    std::vector<std::string> log;
    std::vector<eng::GameObject*> objects;
    for (const char* name : {"a", "b", "c", "d"}) {
      eng::GameObject* o = w.createObject(name);
      auto* c = o->addComponent<Named>();
      c->name = name;
      c->log = &log;
      objects.push_back(o);
    }
    w.tick(kFrame);  // all four start and run once
    objects[3]->setActive(false);
    bool once = true;
    objects[1]->getComponent<Named>()->onUpdate = [&] {
      if (once) k.byB(objects);
      once = false;
    };
    log.clear();
    w.tick(kFrame);
    std::vector<std::string> expected;
    for (const std::string& n : k.pass) expected.push_back(n + ".update");
    EXPECT_EQ(log, expected);
  }
}
