// Trigger contacts: one enter event when two colliders start to overlap.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

namespace {

struct Hits : Component {
  int entered = 0;
  void onTriggerEnter(Collider&) override { ++entered; }
};

}  // namespace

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

namespace {

// A collider on an object of its own at `x`, with Hits counting its enter events.
// Hits comes first, so that a collider added first to the next new object takes this
// collider's slot (freed slots are handed out last-freed first).
struct Body {
  GameObject* object = nullptr;
  Collider* collider = nullptr;
  Hits* hits = nullptr;
};

Body hitsThenCollider(World& w, const char* name, float x) {
  Body b;
  b.object = w.createObject(name);
  b.hits = b.object->addComponent<Hits>();
  b.collider = b.object->addComponent<Collider>();
  b.object->localPosition = {x, 0, 0};
  return b;
}

Body colliderThenHits(World& w, const char* name, float x) {
  Body b;
  b.object = w.createObject(name);
  b.collider = b.object->addComponent<Collider>();
  b.hits = b.object->addComponent<Hits>();
  b.object->localPosition = {x, 0, 0};
  return b;
}

}  // namespace

TEST_F(WorldFixture, AColliderGivenTheSlotOfADestroyedOneEntersWhatItOverlaps) {
  Body b = hitsThenCollider(world, "b", 0);
  Body a = hitsThenCollider(world, "a", 0.5f);
  frames(5);
  ASSERT_EQ(b.hits->entered, 1);
  const HandleRegistry::Id old = a.collider->handleId();
  // between two frames the old collider goes and a new one takes its place
  world.destroy(a.object);
  Body c = colliderThenHits(world, "c", 0.5f);
  ASSERT_EQ(c.collider->handleId().slot, old.slot) << "the new collider must reuse the slot for this case";
  ASSERT_NE(c.collider->handleId().gen, old.gen);
  frames(5);
  EXPECT_EQ(c.hits->entered, 1) << "a new collider is a new contact";
  EXPECT_EQ(b.hits->entered, 2);
}

TEST_F(WorldFixture, AStalePairNeitherHoldsBackNorRepeatsAnEnter) {
  Body b = hitsThenCollider(world, "b", 0);
  // d and a each touch b, never each other (1.2 apart, radii 0.5)
  Body d = hitsThenCollider(world, "d", -0.6f);
  Body a = hitsThenCollider(world, "a", 0.6f);
  frames(5);
  ASSERT_EQ(b.hits->entered, 2);
  const uint32_t slot = a.collider->handleId().slot;
  world.destroy(a.object);
  // the slot's next collider starts far from b, then comes to it
  Body c = colliderThenHits(world, "c", 10);
  ASSERT_EQ(c.collider->handleId().slot, slot);
  frames(5);
  EXPECT_EQ(b.hits->entered, 2);
  EXPECT_EQ(c.hits->entered, 0);
  c.object->localPosition = {0.6f, 0, 0};
  frames(5);
  EXPECT_EQ(c.hits->entered, 1);
  EXPECT_EQ(b.hits->entered, 3);
  // staying in contact enters nothing more, for the new pair and the old steady one
  frames(10);
  EXPECT_EQ(c.hits->entered, 1);
  EXPECT_EQ(b.hits->entered, 3);
  EXPECT_EQ(d.hits->entered, 1);
}

namespace {

// Writes "self<-other" for each enter event it gets.
struct EnterLog : Component {
  std::vector<std::string>* log = nullptr;
  void onTriggerEnter(Collider& other) override { log->push_back(gameObject()->name + "<-" + other.gameObject()->name); }
};

}  // namespace

// A step tests the colliders in the order they were attached, whichever way one of
// them left the step and came back: its enter events come where they came before.
TEST_F(WorldFixture, AColliderBackInTheStepEntersInItsAttachOrder) {
  std::vector<std::string> log;
  GameObject* hidden = world.createObject("hidden");
  hidden->setActive(false);
  GameObject* x = world.createObject("x");  // made first, its collider attached last
  GameObject* p = world.createObject("p");
  GameObject* y = world.createObject("y", p);
  GameObject* z = world.createObject("z");
  Collider* cy = y->addComponent<Collider>();
  z->addComponent<Collider>();
  x->addComponent<Collider>();
  for (GameObject* o : {x, y, z}) o->addComponent<EnterLog>()->log = &log;
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"y<-z", "z<-y", "y<-x", "x<-y", "z<-x", "x<-z"}));

  const struct {
    const char* way;
    std::function<void()> out, back;
  } ways[] = {
      {"its object inactive", [&] { y->setActive(false); }, [&] { y->setActive(true); }},
      {"its parent inactive", [&] { p->setActive(false); }, [&] { p->setActive(true); }},
      {"the collider disabled", [&] { cy->setEnabled(false); }, [&] { cy->setEnabled(true); }},
      {"moved under an inactive object", [&] { y->setParent(hidden); }, [&] { y->setParent(p); }},
  };
  for (const auto& w : ways) {
    log.clear();
    w.out();
    frames(2);
    EXPECT_TRUE(log.empty()) << w.way;
    w.back();
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"y<-z", "z<-y", "y<-x", "x<-y"})) << w.way;
  }
  // a destroyed collider leaves the step for good, the others keep their contacts
  log.clear();
  world.destroy(y);
  frames(2);
  EXPECT_TRUE(log.empty());
  z->setActive(false);
  frames(2);
  z->setActive(true);
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"z<-x", "x<-z"}));
}
