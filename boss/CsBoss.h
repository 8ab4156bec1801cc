// One boss of the dungeon: it takes the avatar's projectiles by the damage rules,
// shakes on every hit, shows its hit points, and when they run out ends the fight
// and plays its death: the explosion, then a chain of bursts and a shake that
// repeat while the controller lets it sink out of view.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Ui.h"

class CsBossManager;
class CsBossExplosion;

class CsBoss : public eng::Component {
 public:
  eng::Ref<eng::Slider> slider;
  eng::Ref<CsBossManager> csBoss;
  int64_t planetHP = 0;
  int64_t defaultHP = 0;
  // The part of the boss that shakes, moved in local coordinates.
  eng::Ref<eng::GameObject> boss;
  eng::Vec3 originPosition{};
  float shake_decay = 0.002f;
  float shake_intensity = 0.0f;
  float shake_default = 0.12f;
  // Holds the burst pictures of the death as its children.
  eng::Ref<eng::GameObject> effectform;
  std::vector<eng::Ref<eng::GameObject>> effects;
  // Kind of the last hit: 0 normal, 1 critical, 2 critical raised by the aura.
  int32_t c = 0;
  eng::Ref<CsBossExplosion> bossExplosion;
  // While true the death shake repeats.
  bool end = true;

  static constexpr float kBurstStep = 0.05f;

  CsBoss();
  void onEnable() override;
  void onTriggerEnter(eng::Collider& other) override;

  [[nodiscard]] int64_t inc_d() const;
  [[nodiscard]] int64_t per_d();
  void HPcount();
  void Shake();
  void End();
  void ShakeEnd();

 private:
  eng::Task boom();
  eng::Task shakeEnd();
  bool firstEnable_ = true;
};

// The boss's explosion: its animation calls ShakeEnd (a shake of the boss) and at
// its end End (the boss's death, then the explosion hides).
class CsBossExplosion : public eng::Component {
 public:
  eng::Ref<CsBoss> csBoss;
  CsBossExplosion();
  void ShakeEnd();
  void End();
};
