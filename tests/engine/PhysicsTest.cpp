// Trigger contacts: one enter event when two colliders start to overlap.
#include <gtest/gtest.h>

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
