// Frame animations: an event calls its operation at its time, once.
#include <gtest/gtest.h>

#include "engine/Animation.h"
#include "engine/Renderers.h"
#include "engine/World.h"
#include "tests/support/WorldFixture.h"

using namespace eng;

// Steps an object whose Animator has an event at 0.2 seconds, with the event's operation bound on
// a Probe beside it.
TEST_F(WorldFixture, AnimationEventCallsOperationAtItsTime) {
  GameObject* o = world.createObject("fx");
  o->addComponent<SpriteRenderer>();
  auto* anim = o->addComponent<Animator>();
  anim->clips.push_back({"play", {AnimFrame{}, AnimFrame{}}, false, {{0.2f, "End"}}, ""});
  anim->defaultClip = "play";
  auto* p = o->addComponent<Probe>();
  int ended = 0;
  p->bindOp("End", [&](std::string_view) { ++ended; });
  // At 60 frames a second the event falls on frame 12: 11 frames stay short of it, 13 are past it.
  frames(11);
  EXPECT_EQ(ended, 0);
  frames(2);
  EXPECT_EQ(ended, 1);
  frames(20);
  EXPECT_EQ(ended, 1);
}
