// The boss dungeon at full load for the benchmarks: all 50 projectiles in flight,
// either striking the boss in the fight or flying through while its death chain runs.
#pragma once
#include "bench/SceneAtLoad.h"
#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"

namespace {

class BossRoom {
 public:
  explicit BossRoom(bool dying) : scene_("boss", "Boss", record()) {
    c_ = scene_.find<CsBossManager>();
    boss_ = c_->csBoss.get();
    boss_->planetHP = boss_->defaultHP = 1'000'000'000'000'000;
    if (dying) {
      // the fight is over and the chain runs, but the sink never comes to end it
      c_->playing = false;
      boss_->effectform->setActive(true);
      boss_->ShakeEnd();
    }
    dying_ = dying;
  }

  // Sends off every free projectile, then runs one frame.
  void frame() {
    while (!c_->bullets.empty()) {
      const size_t before = c_->bullets.size();
      c_->attack();
      if (c_->bullets.size() == before) break;
    }
    if (!dying_) {
      c_->BossTime = 30;
      Manager::instance->user.adTime = 60;
    }
    scene_.frame();
  }
  eng::World& world() { return scene_.world(); }
  [[nodiscard]] size_t inFlight() const { return 50 - c_->bullets.size(); }
  [[nodiscard]] int sequences() const { return boss_->runningCoroutines(); }
  [[nodiscard]] int64_t lost() const { return boss_->defaultHP - boss_->planetHP; }

 private:
  static userInfo record() {
    userInfo u;
    u.tutorial = 4;
    u._inc = 300;
    u._pro = 300;
    u.putAura = 5;
    u.bossCount = 7;
    u.adTime = 60;
    return u;
  }

  SceneAtLoad scene_;
  CsBossManager* c_ = nullptr;
  CsBoss* boss_ = nullptr;
  bool dying_ = false;
};

}  // namespace
