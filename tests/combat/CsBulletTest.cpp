// Projectiles: flight on the fixed step, recall at the top and right bounds, and the
// spin of every skin but the first.
#include <gtest/gtest.h>

#include <vector>

#include "combat/CsBullet.h"
#include "tests/support/ShootingFixture.h"

namespace {

TEST_F(ShootingTest, ProjectilesFlyOnTheFixedStepAndReturnAtTheTopOrRightBound) {
  ctl->buildBullets(bullet(0), nullptr, 3, 0);
  ASSERT_EQ(ctl->bullets.size(), 3u);
  for (auto& b : ctl->bullets) {
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->getComponent<CsBullet>()->csBoss.get(), ctl);
    EXPECT_FALSE(b->getComponent<CsBullet>()->csGame);
  }
  struct Case {
    eng::Vec3 from;
    float rot;
    bool recalled;
  } cases[] = {
      {{0, 3.5f, 0}, 0.0f, true},     // up through y = 4
      {{6.5f, 0, 0}, -90.0f, true},   // right through x = 7
      {{0, 0, 0}, 180.0f, false},     // down: never
  };
  std::vector<eng::GameObject*> shots;
  for (const Case& c : cases) shots.push_back(ctl->launchBullet(c.from, c.rot));
  EXPECT_TRUE(ctl->bullets.empty());
  EXPECT_EQ(ctl->launchBullet({0, 0, 0}, 0), nullptr) << "an empty pool gives no projectile";
  frames(6);  // 0.1 s: 5 fixed steps of 0.02 s at 12 units per second
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(!shots[i]->activeSelf(), cases[i].recalled) << i;
  EXPECT_EQ(ctl->bullets.size(), 2u);
  EXPECT_NEAR(shots[2]->worldPosition().y, -12.0f * 0.1f, 1e-4f);
  frames(600);
  EXPECT_TRUE(shots[2]->activeSelf()) << "leaving downwards it is never recalled";
}

TEST_F(ShootingTest, SkinZeroFliesStraightOthersSpinToPlusOrMinus720) {
  ctl->buildBullets(bullet(0), nullptr, 1, 0);
  ctl->buildBullets(bullet(4), nullptr, 1, 4);
  eng::GameObject* plain = ctl->launchBullet({-5, -3, 0}, 180.0f);
  eng::GameObject* spun = ctl->launchBullet({-5, -3, 0}, 180.0f);
  frames(30);
  EXPECT_FLOAT_EQ(plain->child(0)->worldRotationZ(), 180.0f);
  const float mid = spun->child(0)->worldRotationZ();
  EXPECT_NE(mid, 180.0f);
  frames(150);  // past 2.5 s
  const float end = spun->child(0)->worldRotationZ();
  EXPECT_TRUE(end == 720.0f || end == -720.0f) << end;
}

}  // namespace
