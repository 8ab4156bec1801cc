// The arithmetic of a hit and of a planet's reward: 32-bit float products taken left
// to right, rounding up to a 32-bit integer that saturates, and 64-bit sums that
// saturate instead of wrapping. Pure functions, shared by every play scene.
#pragma once
#include <cstdint>
#include <limits>

struct userInfo;
struct userReinforce;
struct userDimention;

namespace combat {

// The attack bonus and the gold bonus are always in force.
inline constexpr int64_t kAttackBonus = 7;
inline constexpr int64_t kGoldBonus = 7;

// Toward positive infinity to a 32-bit signed integer, clamped at its largest (and
// smallest) value; NaN gives 0.
[[nodiscard]] int32_t ceilToInt32(float v) noexcept;

// 64-bit sums and products that stop at the ends of the range instead of wrapping.
[[nodiscard]] int64_t addSaturating(int64_t a, int64_t b) noexcept;
[[nodiscard]] int64_t mulSaturating(int64_t a, int64_t b) noexcept;
[[nodiscard]] int64_t subSaturating(int64_t a, int64_t b) noexcept;

// One more, staying at the largest value: a counter read from a record may sit there.
template <class Int>
constexpr void countUp(Int& v) noexcept {
  if (v < std::numeric_limits<Int>::max()) ++v;
}

// The number of achievements done: the sum of the record's twenty entries.
[[nodiscard]] int64_t achievedSum(const userInfo& u) noexcept;

// A = S x 10 x 0.01 x I in 32-bit floats, rounded up: each achievement adds 10 % of
// the base attack.
[[nodiscard]] int64_t achievementBonus(int64_t achieved, int64_t increase) noexcept;

// Normal damage (I + A) x 7.
[[nodiscard]] int64_t normalDamage(int64_t increase, int64_t achieved) noexcept;

// The critical roll against R1 (1..100): chance 0 never, 100 always, otherwise
// critical when the chance is at least R1.
[[nodiscard]] bool isCritical(float percent, int32_t r1) noexcept;

// Critical damage before the aura: B + (Q x 0.01 x B, rounded up).
[[nodiscard]] int64_t criticalBase(int64_t normal, float probability) noexcept;

// A damage amount and the hit marker the floating number shows it with:
// 0 normal, 1 critical, 2 critical raised by the aura.
struct Hit {
  int64_t damage = 0;
  int32_t c = 0;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// The worn aura on a critical damage D against R2 (1..100): auras 1..4 multiply by
// 2..5 when R2 <= 14, aura 5 by 7 when R2 <= 24; anything else leaves D (marker 1).
[[nodiscard]] Hit applyAura(int64_t d, int32_t putAura, int32_t r2) noexcept;

// What a hit reads from the record and the upgrade table, at the record's levels.
struct AttackTerms {
  int64_t increase = 0;     // row _inc
  float probability = 0;    // row _pro, critical damage bonus in percent
  float percent = 0;        // row _per, critical chance in percent
  int64_t achieved = 0;     // sum of the achievement entries
  int32_t putAura = 0;
};

// The terms at the record's levels; levels outside the table read its nearest row.
[[nodiscard]] AttackTerms attackTerms(const userInfo& u, const userReinforce& table) noexcept;

// One hit: R1 is always drawn first; a critical hit draws R2 as well. `draw` gives a
// whole number from 1 to 100.
template <class Draw>
[[nodiscard]] Hit rollHit(const AttackTerms& t, Draw&& draw) {
  const int32_t r1 = draw();
  const int64_t normal = normalDamage(t.increase, t.achieved);
  if (!isCritical(t.percent, r1)) return {normal, 0};
  const int64_t base = criticalBase(normal, t.probability);
  const int32_t r2 = draw();
  return applyAura(base, t.putAura, r2);
}

// A destroyed planet's gold: (g + ceil(x x g)) x 7 with x = percent x 0.01.
[[nodiscard]] int64_t planetGold(int64_t gold, float dimPercent) noexcept;
// The same at the record's dimension level.
[[nodiscard]] int64_t planetGold(int64_t gold, const userInfo& u, const userDimention& table) noexcept;

// A picture threshold: ceil(hp x fraction) in 32-bit floats.
[[nodiscard]] int64_t hpThreshold(int64_t hp, float fraction) noexcept;

}  // namespace combat
