// The stage's one monster: set up afresh for every stage from the monster table,
// struck by the pets on arrival, hit by projectiles by the stage's damage rules,
// regenerating every 3 s, paying leather and relics when it dies, and after the last
// stage shaking and bursting while the ending sinks it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "combat/Tuning.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"

class CsStageManager;

class CsStageMonster : public eng::Component {
 public:
  // The health bar: its value is health / full health.
  eng::Ref<eng::Slider> slider;
  eng::Ref<CsStageManager> csStage;
  int64_t MonsterHP = 0;
  // Base leather of the monster now on screen.
  int64_t skin = 0;
  int64_t healingHP = 0;
  int64_t defaultHP = 0;
  // The part that shakes, resting at local (0, 0, 0).
  eng::Ref<eng::GameObject> mon;
  eng::Vec3 originPosition{};
  eng::Ref<eng::Collider> box;
  float shake_decay = 0.002f;
  float shake_intensity = 0.0f;
  float shake_default = 0.12f;
  eng::Ref<eng::SpriteRenderer> spr;
  // Its children are the regeneration texts.
  eng::Ref<eng::GameObject> hudform;
  std::vector<eng::Ref<eng::Text>> HpText;
  std::vector<eng::Ref<eng::Text>> HpMove;
  // Its children are the burst effects of the final death.
  eng::Ref<eng::GameObject> effectform;
  std::vector<eng::Ref<eng::GameObject>> effects;
  // The short burst of an ordinary kill, played over the body of the monster that
  // fell; each hides itself when its animation ends. Optional.
  std::vector<eng::Ref<eng::GameObject>> killBursts;
  // By monster group: picture, health bar's local position, collider offset and size.
  std::array<eng::Sprite, tuning::kMonsterGroups> MonsterSpr{};
  std::array<eng::Vec3, tuning::kMonsterGroups> MonsterVetor{};
  std::array<eng::Vec3, tuning::kMonsterGroups> BoxPos{};
  std::array<eng::Vec3, tuning::kMonsterGroups> BoxSize{};
  // Kind of the last hit: 0 normal, 1 critical, 2 critical raised by the aura.
  int32_t c = 0;
  // Power of relics 1..10 in percent.
  std::array<int32_t, tuning::kRelics> PelicPower = tuning::kRelicPowers;
  float healingTime = 0.0f;
  // The final death keeps shaking and bursting while it is true.
  bool end = true;

  // A regeneration number rises this far and fades over this long.
  static constexpr float kHealRise = 50.0f;
  static constexpr float kHealTextSeconds = 0.5f;
  static constexpr float kBurstGap = 0.05f;

  CsStageMonster();
  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;

  void setup();
  [[nodiscard]] int64_t inc_d();
  [[nodiscard]] int64_t per_d();
  void Shake();
  void GetRelic();
  void HPUP();
  void HPTextMove(int64_t hh);
  void HPOnComplete();
  void HPcount();
  void ShakeEnd();
  // Plays the kill burst over the body of monster group `k`.
  void killBurst(size_t k);
  // The health bar follows the health.
  void refreshBar();

 private:
  eng::Task shakeEnd();
  eng::Task boom();
};
