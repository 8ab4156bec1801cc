// Objects and their hooks: the order of the lifecycle hooks, and objects that are
// inactive, themselves or through a parent, do not think.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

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

namespace {
uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
void expectSameBits(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_EQ(bitsOf(a.x), bitsOf(b.x)) << what << " x " << a.x << " vs " << b.x;
  EXPECT_EQ(bitsOf(a.y), bitsOf(b.y)) << what << " y " << a.y << " vs " << b.y;
  EXPECT_EQ(bitsOf(a.z), bitsOf(b.z)) << what << " z " << a.z << " vs " << b.z;
}
}  // namespace

// A point handed through a tree of any depth comes out, to the bit, as it does handed
// from level to level by objects of one level each: the flying objects of a recorded
// game must land on the same bits whatever the depth of the tree they fly in.
TEST_F(WorldFixture, APointThroughATreeOfAnyDepthIsThatOfOneLevelAfterAnother) {
  for (const int depth : {1, 2, 3, 16, 17, 40}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    std::vector<GameObject*> chain;  // the root first
    // each level alone, with the same place, turn and scale
    std::vector<GameObject*> alone;
    for (int i = 0; i < depth; ++i) {
      GameObject* o = world.createObject("level", chain.empty() ? nullptr : chain.back());
      const float k = static_cast<float>(i);
      o->localPosition = {0.37f * k - 1.1f, i % 3 == 0 ? -0.0f : 2.3f - 0.21f * k, 0.5f};
      o->localRotationZ = i % 4 == 1 ? 0.0f : 17.3f * k - 40.0f;
      // scales whose products round apart when taken in another order
      o->localScale = {i % 5 == 2 ? -1.25f : 1.0f + 0.0731f * k + 0.013f, i % 7 == 3 ? 0.0f : 0.9f + 0.0413f * k, 1};
      GameObject* a = world.createObject("alone");
      a->localPosition = o->localPosition;
      a->localRotationZ = o->localRotationZ;
      a->localScale = o->localScale;
      chain.push_back(o);
      alone.push_back(a);
    }
    for (const Vec3 p : {Vec3{0.75f, -3.5f, 0.25f}, Vec3{-0.0f, 0.0f, 0.0f}, Vec3{1e-30f, 4e6f, -2.0f}}) {
      Vec3 up = p, down = p;
      for (int i = depth - 1; i >= 0; --i) up = alone[static_cast<size_t>(i)]->transformPoint(up);
      for (int i = 0; i < depth; ++i) down = alone[static_cast<size_t>(i)]->inverseTransformPoint(down);
      expectSameBits(chain.back()->transformPoint(p), up, "to the world");
      expectSameBits(chain.back()->inverseTransformPoint(p), down, "from the world");
    }
    // the levels' scales multiplied from the root down
    Vec2 fromRoot = alone[0]->worldScale();
    for (int i = 1; i < depth; ++i) {
      const Vec2 own = alone[static_cast<size_t>(i)]->worldScale();
      fromRoot = {own.x * fromRoot.x, own.y * fromRoot.y};
    }
    EXPECT_EQ(bitsOf(chain.back()->worldScale().x), bitsOf(fromRoot.x));
    EXPECT_EQ(bitsOf(chain.back()->worldScale().y), bitsOf(fromRoot.y));
  }
}
