// The stage's scene-free rules: its rounding (nearest, halves to even), the damage of
// a hit on a stage monster, the pets' strike and leather bonus, the monster group and
// pet look of a level, relics, the rebirth's stones and the stage's texts.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "combat/Damage.h"
#include "combat/Tuning.h"

struct userInfo;
struct userReinforce;
struct userPat;
struct user_pat;

namespace stage {

// The ladder: stages 0..1000 in the record, shown as 1..1001.
inline constexpr int32_t kLastStage = 1000;
// The record's count once every stage is cleared and the ending not yet taken.
inline constexpr int32_t kLadderCleared = 1001;
inline constexpr int32_t kShownStages = 1001;
inline constexpr int kRelics = tuning::kRelics;
inline constexpr int kMonsterGroups = tuning::kMonsterGroups;
inline constexpr int kPetBands = tuning::kPetBands;
// Regeneration: 15 % of the full health every 3 s.
inline constexpr float kHealShare = 0.15f;
inline constexpr float kHealSeconds = 3.0f;
// The pets' buy buttons repeat every 0.1 s while held.
inline constexpr float kPetRepeatSeconds = 0.1f;
// The end of the game pays 500 stones.
inline constexpr int64_t kEndingStones = 500;

// To the nearest whole number, halves to the even neighbour, as a 64-bit integer
// that stops at the ends of its range; NaN gives 0. Independent of the floating
// point rounding mode.
[[nodiscard]] int64_t roundHalfEven(float v) noexcept;

// x - y that stops at the ends of the range instead of wrapping.
[[nodiscard]] int64_t subSaturating(int64_t x, int64_t y) noexcept;

// What a hit on a stage monster reads, at the record's levels.
struct StageAttack {
  int64_t increase = 0;    // upgrade row _inc
  float probability = 0;   // upgrade row _pro: critical damage bonus in percent
  float percent = 0;       // upgrade row _per: critical chance in percent
  float pat1 = 0;          // pet row _pat1: attack bonus in percent
  int64_t achieved = 0;    // achievements done
  int64_t relicPower = 0;  // powers of the relics held, in percent
  int32_t putAura = 0;
};

// The relics held: the record's count clamped into 0..10.
[[nodiscard]] int relicsHeld(int32_t Relic) noexcept;
// The sum of the first `relicsHeld(Relic)` powers.
[[nodiscard]] int64_t relicPower(std::span<const int32_t> PelicPower, int32_t Relic) noexcept;

// The terms at the record's levels; levels outside a table read its nearest row.
[[nodiscard]] StageAttack stageAttack(const userInfo& u, const userReinforce& rein, const userPat& pat,
                                      std::span<const int32_t> PelicPower) noexcept;

// The pet-1 bonus a = R(pat1 x 0.01 x inc).
[[nodiscard]] int64_t petAttackBonus(float pat1, int64_t increase) noexcept;
// Normal damage: (inc + a + b + c) x 7 with the pet, achievement and relic bonuses.
[[nodiscard]] int64_t normalDamage(const StageAttack& t) noexcept;
// The critical roll: a chance above 0 that is at least the roll (1..100).
[[nodiscard]] bool isCritical(float percent, int32_t roll) noexcept;
// Critical damage before the aura: D + R(q x 0.01 x D).
[[nodiscard]] int64_t criticalBase(int64_t normal, float probability) noexcept;

// One hit: the critical roll first, the aura roll only on a critical hit. `draw`
// gives a whole number from 1 to 100.
template <class Draw>
[[nodiscard]] combat::Hit rollHit(const StageAttack& t, Draw&& draw) {
  const int32_t r = draw();
  const int64_t normal = normalDamage(t);
  if (!isCritical(t.percent, r)) return {normal, 0};
  const int64_t base = criticalBase(normal, t.probability);
  const int32_t r2 = draw();
  return combat::applyAura(base, t.putAura, r2);
}

// The pets' opening strike on a new monster: R(pat2 x 0.01 x hp); 0 at pet level 0.
[[nodiscard]] int64_t openingStrike(int32_t pat2Level, float pat2, int64_t hp) noexcept;
// Health regained per step: hp x 0.15, truncated.
[[nodiscard]] int64_t healingOf(int64_t hp) noexcept;
// Leather for a kill: skin + R(pat3 x 0.01 x skin).
[[nodiscard]] int64_t leatherReward(int64_t skin, float pat3) noexcept;

// The monster group of a stage count: a hundred stages a group, 10 for the last
// monster, 9 beyond the ladder, 0 below it.
[[nodiscard]] int monsterGroup(int64_t stageCount) noexcept;
// The look of a pet level: a band per two hundred levels, 5 for level 1001.
[[nodiscard]] int petBand(int64_t level) noexcept;
// The relic the kill at this stage count grants (1..10), or 0.
[[nodiscard]] int relicForKill(int64_t stageCount) noexcept;
// Grants the relic of a hundredth stage to the record; true when it changed.
bool grantRelic(userInfo& u) noexcept;

// Stones a rebirth pays at this stage count: one per ten stages cleared.
[[nodiscard]] int64_t rebirthStones(int64_t stageCount) noexcept;
// "(강화석 N 개 지급)", or "(강화석 0개 지급)" below ten stages.
[[nodiscard]] std::string rebirthLabel(int64_t stageCount);
// "S / 1001" with S = stageCount + 1 grouped by thousands.
[[nodiscard]] std::string stageLabel(int64_t stageCount);

// The pet panel's three texts and its button for one pet.
struct PetSlot {
  std::string level;    // "Lv.12" or "Lv.MAX"
  std::string price;    // "1,234" or "MAX"
  std::string ability;  // the effect at this level
  bool maxed = false;
  bool affordable = false;
  int64_t cost = 0;
};
// The price of pet 1..3's next level at `level`, whether it is at its last level, and
// whether `money` pays the next one.
struct PetState {
  int64_t cost = 0;
  bool maxed = false;
  bool affordable = false;
};
[[nodiscard]] PetState petState(int pet, int64_t level, const userPat& table, int64_t money) noexcept;
// Pet 1..3 at `level`, holding `money` of its currency (leather for pet 1, stones
// for pets 2 and 3). A level at or past the table's last row is the highest.
[[nodiscard]] PetSlot petSlot(int pet, int64_t level, const userPat& table, int64_t money);
// The price of pet 1..3's next level at `level` (row `level`'s skin or stone).
[[nodiscard]] int64_t petPrice(int pet, const user_pat& row) noexcept;

}  // namespace stage
