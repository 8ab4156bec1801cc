// One pooled projectile: it flies along its up axis on the physics step, spins its
// first child when its skin is not 0, and returns to its controller's pool when it
// crosses the top or the right bound.
#pragma once
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Tween.h"

class CsPlayController;

class CsBullet : public eng::Component {
 public:
  // Exactly one is set: the controller whose pool the projectile belongs to.
  eng::Ref<CsPlayController> csGame;
  eng::Ref<CsPlayController> csBoss;
  eng::Ref<CsPlayController> csStage;
  // The projectile skin; skin 0 does not spin.
  int32_t index = 0;
  // World units per second.
  float speed = 12.0f;
  // The first child, the part that spins; its collider is tagged "bullet".
  eng::Ref<eng::GameObject> trans;
  eng::Tween tween;

  // Recall bounds: projectiles leave through the top or the right edge only.
  static constexpr float kTopBound = 4.0f;
  static constexpr float kRightBound = 7.0f;

  CsBullet();
  void start() override;
  void onEnable() override;
  void fixedUpdate() override;
  // Back to the pool of the controller it knows, and hidden.
  void OnSetActive();
  [[nodiscard]] CsPlayController* controller() const;
};
