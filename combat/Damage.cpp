// Hit and reward arithmetic. Every product is a 32-bit float product in the order
// written; the build forbids fused multiply-adds, so each step rounds on its own.
#include "combat/Damage.h"

#include <cmath>
#include <limits>

#include "core/Tables.h"
#include "core/UserInfo.h"

namespace combat {

// Computes damage, critical hits, aura and gold from the record's levels. attackTerms gathers the
// inputs once, then normalDamage, criticalBase and applyAura each work on the result of the one
// before. Fractional parts go through ceilToInt32, so a single bonus cannot exceed the 32-bit
// maximum, while the 64-bit totals saturate.
int32_t ceilToInt32(float v) noexcept {
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  const float c = std::ceil(v);
  // 2^31 is exactly representable; anything at or above it passes the largest int.
  if (c >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (c <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(c);
}

int64_t addSaturating(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  // A sum overflows only when both operands have the same sign, so the sign of b alone tells which
  // end was passed.
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

int64_t mulSaturating(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r))
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}

int64_t subSaturating(int64_t a, int64_t b) noexcept {
  int64_t r = 0;
  // Subtracting a negative b can only overflow upwards, a positive one only downwards.
  if (__builtin_sub_overflow(a, b, &r))
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

int64_t achievedSum(const userInfo& u) noexcept {
  int64_t s = 0;
  for (int32_t v : u.achievements) s += v;
  return s;
}

int64_t achievementBonus(int64_t achieved, int64_t increase) noexcept {
  // S x 10 is a whole number; the float product starts from it.
  const float s10 = static_cast<float>(mulSaturating(achieved, 10));
  // With 3 achievements and increase 5 this is about 1.5, rounded up to 2; normalDamage then gives
  // (5 + 2) x 7 = 49.
  const float a = s10 * 0.01f * static_cast<float>(increase);
  return ceilToInt32(a);
}

int64_t normalDamage(int64_t increase, int64_t achieved) noexcept {
  return mulSaturating(addSaturating(increase, achievementBonus(achieved, increase)), kAttackBonus);
}

bool isCritical(float percent, int32_t r1) noexcept {
  if (percent == 0.0f) return false;
  if (percent == 100.0f) return true;
  // At 30 percent, draws 1 to 30 are critical and 31 is not.
  return percent >= static_cast<float>(r1);
}

int64_t criticalBase(int64_t normal, float probability) noexcept {
  // For normal 49 and probability 50 the extra is 24.5, rounded up to 25, so the base is 74.
  const float extra = probability * 0.01f * static_cast<float>(normal);
  return addSaturating(normal, ceilToInt32(extra));
}

Hit applyAura(int64_t d, int32_t putAura, int32_t r2) noexcept {
  int64_t factor = 1;
  // Aura 3 with r2 = 14 gives factor 4, turning 74 into 296 with marker 2; r2 = 15 leaves 74 and
  // marker 1.
  if (putAura >= 1 && putAura <= 4 && r2 <= 14) factor = putAura + 1;
  if (putAura == 5 && r2 <= 24) factor = 7;
  if (factor == 1) return {d, 1};
  return {mulSaturating(d, factor), 2};
}

AttackTerms attackTerms(const userInfo& u, const userReinforce& table) noexcept {
  AttackTerms t;
  t.increase = rowAt(table.r, u._inc).increase;
  t.probability = rowAt(table.r, u._pro).probability;
  t.percent = rowAt(table.r, u._per).percent;
  t.achieved = achievedSum(u);
  t.putAura = u.putAura;
  return t;
}

int64_t planetGold(int64_t gold, float dimPercent) noexcept {
  const float x = dimPercent * 0.01f;
  // 25 gold at 10 percent earns 2.5, rounded up to 3, and pays (25 + 3) x 7 = 196.
  const int64_t bonus = ceilToInt32(x * static_cast<float>(gold));
  return mulSaturating(addSaturating(gold, bonus), kGoldBonus);
}

int64_t planetGold(int64_t gold, const userInfo& u, const userDimention& table) noexcept {
  return planetGold(gold, rowAt(table.r, u._dim).percent);
}

int64_t hpThreshold(int64_t hp, float fraction) noexcept {
  return ceilToInt32(static_cast<float>(hp) * fraction);
}

}  // namespace combat
