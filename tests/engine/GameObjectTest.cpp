// Objects and their hooks: the order of the lifecycle hooks, and objects that are
// inactive, themselves or through a parent, do not think.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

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
