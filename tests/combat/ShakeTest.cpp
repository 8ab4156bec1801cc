// The shake: jitter around the origin, falling by its decay, settling back.
#include <gtest/gtest.h>

#include "combat/Shake.h"
#include "engine/World.h"
#include "tests/support/ShootingFixture.h"

namespace {

TEST_F(ShootingTest, ShakeJittersFallsByItsDecayAndSettlesAtTheOrigin) {
  eng::GameObject* target = world->createObject("target");
  eng::Vec3 origin{1, 1, 0};
  float intensity = 0.01f;
  float decay = 0.002f;
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  // the first step ran within the call
  EXPECT_NEAR(intensity, 0.008f, 1e-6f);
  EXPECT_NE(target->localPosition, origin);
  frames(4);
  EXPECT_LE(intensity, 0.0f);
  frames(2);
  EXPECT_EQ(target->localPosition, origin);
  // two shakes at once lower the one intensity twice a frame
  intensity = 0.02f;
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  combat::startShake(*ctl, target, &origin, &intensity, &decay);
  EXPECT_NEAR(intensity, 0.016f, 1e-6f);
  frames(1);
  EXPECT_NEAR(intensity, 0.012f, 1e-6f);
}

}  // namespace
