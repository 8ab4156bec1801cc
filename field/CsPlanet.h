// One pooled planet of the planet field: it spins, flies at the home planet, takes
// hits that change its picture, and when destroyed pays gold, counts towards the
// next kind and explodes; a planet that reaches the home planet strikes it instead.
#pragma once
#include <array>
#include <cstdint>

#include "engine/Physics.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

class CsGameManager;

class CsPlanet : public eng::Component {
 public:
  eng::Ref<CsGameManager> csGame;
  // The kind minus 1 (0..4).
  int32_t num = 0;
  int64_t planetHP = 40;
  int64_t defaultHP = 0;
  int64_t gold = 2;
  // Thresholds of the damaged pictures: 75 %, 50 %, 25 % of the full hit points.
  std::array<int64_t, 3> percentHP{};
  // Seconds per turn of the spin.
  float rotateSpeed = 8.0f;
  eng::Ref<eng::SpriteRenderer> planetSprite;
  // 0 below 75 %, 1 below 50 %, 2 below 25 %, 3 intact.
  std::array<eng::Sprite, 4> planetSprites{};
  eng::Vec3 originPosition{0, 0, 0};
  float shake_decay = 0.002f;
  float shake_intensity = 0.0f;
  float shake_default = 0.06f;
  // World units per second.
  float speed = 1.2f;
  // Marker of the last hit: 0 normal, 1 critical, 2 raised by the aura.
  int32_t c = 0;

  // Where a planet has reached the home planet.
  static constexpr float kStrikeY = -3.59f;
  static constexpr float kStrikeX = -6.38f;

  CsPlanet();
  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;

  void SpriteChange();
  void Shake();
  // Back to the pool intact, hidden, and the home planet struck.
  void OnSetActive();
  [[nodiscard]] int64_t inc_d() const;
  [[nodiscard]] int64_t per_d();

  // A hit of `damage` with marker `marker` arriving from a projectile collider at
  // `hitPoint`: hit points, floating number, hit effect and picture.
  void takeHit(int64_t damage, int32_t marker, eng::Vec3 hitPoint);

 private:
  void spin();
  void destroyed();
  void resetToPool();
  eng::Tween spin_;
};
