// The planet field at full load for the benchmarks: every planet of every pool in
// flight (110), standing still and unkillable, every free projectile sent off each
// frame, the upgrade panel and the achievement list open.
#pragma once
#include <string>

#include "bench/SceneAtLoad.h"
#include "field/CsGameManager.h"
#include "field/CsPlanet.h"

namespace {

class FullField {
 public:
  explicit FullField(bool fileStore) : scene_("field", "Game", record(), fileStore) {
    g_ = scene_.find<CsGameManager>();
    g_->reinforceOpen();
    g_->openPanel(scene_.world().find("achievementPanel", true));
    // every planet in flight, spread over the field in lanes, standing still so that
    // they stay; they cannot die, so every projectile keeps finding new ones
    int n = 0;
    for (int k = 1; k <= 5; ++k) {
      auto& pool = *g_->planetPool(k);
      for (auto& ref : pool) {
        eng::GameObject* o = ref.get();
        auto* p = o->getComponent<CsPlanet>();
        p->planetHP = 1'000'000'000'000'000;
        p->speed = 0;
        const float x = -4.5f + 11.0f * static_cast<float>(n % 11) / 10.0f;
        const float y = -2.5f + 6.5f * static_cast<float>(n / 11) / 9.0f;
        o->setWorldPosition({x, y, 0});
        o->setActive(true);
        ++n;
      }
      pool.clear();
    }
    scene_.frame();
  }

  // Sends off every free projectile, then runs one frame.
  void frame(bool timers) {
    while (!g_->bullets.empty()) g_->attack();
    if (timers) {
      userInfo& u = Manager::instance->user;
      u.bossTime = u.adTime = u.d1Time = u.d2Time = 60.0f;
    }
    scene_.frame();
  }
  // Hits taken so far by all planets, from the hit points they lost.
  [[nodiscard]] double hits() const {
    int64_t lost = 0;
    int64_t hit = 0;
    for (int k = 1; k <= 5; ++k)
      for (auto* o : scene_.world().findAll("planet" + std::to_string(k), false)) {
        auto* p = o->getComponent<CsPlanet>();
        lost += p->defaultHP - p->planetHP;
        if (hit == 0) hit = p->inc_d();
      }
    return hit > 0 ? static_cast<double>(lost) / static_cast<double>(hit) : 0.0;
  }
  eng::World& world() { return scene_.world(); }
  [[nodiscard]] size_t planetsInFlight() const {
    size_t n = 0;
    for (int k = 1; k <= 5; ++k)
      for (auto* o : scene_.world().findAll("planet" + std::to_string(k), false)) n += o ? 1 : 0;
    return n;
  }

 private:
  static userInfo record() {
    userInfo u;
    u.tutorial = 4;
    u.gold = 123456789;
    u._inc = 300;
    u._per = 0;
    u._pro = 300;
    u.putAura = 5;
    return u;
  }

  SceneAtLoad scene_;
  CsGameManager* g_ = nullptr;
};

}  // namespace
