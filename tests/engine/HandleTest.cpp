// Weak links: a link reads as empty once its target is destroyed, even when the slot
// is given to a new object.
#include <gtest/gtest.h>

#include "engine/Handle.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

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
