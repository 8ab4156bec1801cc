// A running game in the boss dungeon: enterBoss() enters it with the tutorial done,
// and the helpers read its controller and its boss and drop a projectile onto it.
#pragma once
#include <cstdint>
#include <functional>

#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"
#include "tests/support/GameFixture.h"

class BossDungeonTest : public GameFixture {
 protected:
  CsBossManager* enterBoss(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Boss", [&](userInfo& u) {
      u.tutorial = 4;
      if (prepare) prepare(u);
    });
    return ctl();
  }
  CsBossManager* ctl() { return world().findComponent<CsBossManager>(); }
  CsBoss* boss() { return ctl()->csBoss.get(); }
  int activeBosses() {
    int n = 0;
    for (auto& b : ctl()->BossList) n += b && b->activeSelf() ? 1 : 0;
    return n;
  }
  // One projectile from the pool, dropped onto the boss; it meets it on the next
  // physics step (not every frame has one). Returns the projectile.
  eng::GameObject* shootAtBoss() {
    CsBossManager* c = ctl();
    eng::GameObject* b = c->launchBullet(boss()->gameObject()->worldPosition(), 0);
    const uint64_t steps = stepsSeen();
    for (int i = 0; i < 4 && stepsSeen() == steps; ++i) frames(1);
    return b;
  }
  // Physics steps run so far, from the world's fixed clock.
  uint64_t stepsSeen() const { return static_cast<uint64_t>(host->world().time() / 0.02 + 1e-6); }
  userInfo& user() { return manager().user; }
};
