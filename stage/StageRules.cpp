// The stage's arithmetic and texts. Every product is a 32-bit float product in the
// order written; the build forbids fused multiply-adds, so each step rounds alone.
#include "stage/StageRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Tables.h"
#include "core/UserInfo.h"
#include "engine/Format.h"

namespace stage {

namespace {
// Works out the stage's numbers and texts from the record and the tables, without touching the
// scene. For a hit, stageAttack gathers the terms, normalDamage combines them, and isCritical and
// criticalBase serve the critical branch of rollHit. Percentage bonuses are rounded by
// roundHalfEven and added with saturation, so huge values stop at the range's end. petSlot builds
// on petState, and that on petPrice, so the panel's texts and its button follow one rule.
constexpr double kTwo63 = 9223372036854775808.0;

// Toward zero to a 64-bit integer that stops at the ends of its range.
int64_t truncToInt64(float v) noexcept {
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  // 2^63 is exact as a double but one above the largest int64_t, hence >= here; -2^63 itself still
  // fits, hence < on the next test.
  if (t >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (t < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

// Whole numbers above 2^24 may lose their last digits here: 16777217 becomes 16777216.
float f(int64_t v) noexcept { return static_cast<float>(v); }
}  // namespace

int64_t roundHalfEven(float v) noexcept {
  if (std::isnan(v)) return 0;
  // a float widened to double keeps its value, so the fraction below is exact
  const double d = v;
  double r = std::floor(d);
  const double frac = d - r;
  // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and becomes 4. For -2.5 the floor
  // is -3 and fmod gives -1, so the test is against 0, not 1, and the result is -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (r < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int64_t subSaturating(int64_t x, int64_t y) noexcept {
  int64_t r = 0;
  // Subtracting a positive y can only overflow downward and a negative y only upward, so the sign
  // of y picks the end.
  if (__builtin_sub_overflow(x, y, &r))
    return y > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return r;
}

int relicsHeld(int32_t Relic) noexcept { return std::clamp<int32_t>(Relic, 0, kRelics); }

int64_t relicPower(std::span<const int32_t> PelicPower, int32_t Relic) noexcept {
  // The second bound keeps the loop inside the table when it holds fewer powers than the relics
  // counted.
  const size_t n = std::min(static_cast<size_t>(relicsHeld(Relic)), PelicPower.size());
  int64_t p = 0;
  for (size_t i = 0; i < n; ++i) p += PelicPower[i];
  return p;
}

StageAttack stageAttack(const userInfo& u, const userReinforce& rein, const userPat& pat,
                        std::span<const int32_t> PelicPower) noexcept {
  // The three upgrade terms have levels of their own, so they may come from three different rows
  // of the same table.
  StageAttack t;
  t.increase = rowAt(rein.r, u._inc).increase;
  t.probability = rowAt(rein.r, u._pro).probability;
  t.percent = rowAt(rein.r, u._per).percent;
  t.pat1 = rowAt(pat.r, u._pat1).pat1;
  t.achieved = combat::achievedSum(u);
  t.relicPower = relicPower(PelicPower, u.Relic);
  t.putAura = u.putAura;
  return t;
}

// With pat1 = 50 and increase = 101 the product is 50.5, which rounds to 50.
int64_t petAttackBonus(float pat1, int64_t increase) noexcept { return roundHalfEven(pat1 * 0.01f * f(increase)); }

// The achievement and relic bonuses are both taken from the base that already includes the pet
// bonus, but not from each other. With increase 100, pat1 10, achieved 2 and relicPower 10: a =
// 10, base = 110, b = 22, c = 11, so 143 goes into the final multiplication.
int64_t normalDamage(const StageAttack& t) noexcept {
  const int64_t inc = t.increase;
  const int64_t a = petAttackBonus(t.pat1, inc);
  const int64_t base = combat::addSaturating(inc, a);
  // A x 10 is a whole number; the float product starts from it
  const int64_t b = roundHalfEven(f(combat::mulSaturating(t.achieved, 10)) * 0.01f * f(base));
  const int64_t c = roundHalfEven(f(t.relicPower) * 0.01f * f(base));
  const int64_t sum = combat::addSaturating(combat::addSaturating(base, b), c);
  return combat::mulSaturating(sum, combat::kAttackBonus);
}

// Rolls are whole, so a chance of 5.5 succeeds on 1 to 5, just like a chance of 5.
bool isCritical(float percent, int32_t roll) noexcept { return percent > 0.0f && percent >= static_cast<float>(roll); }

int64_t criticalBase(int64_t normal, float probability) noexcept {
  return combat::addSaturating(normal, roundHalfEven(probability * 0.01f * f(normal)));
}

// The level decides first: even a non-zero pat2 in the row for level 0 gives no strike.
int64_t openingStrike(int32_t pat2Level, float pat2, int64_t hp) noexcept {
  if (pat2Level <= 0) return 0;
  return roundHalfEven(pat2 * 0.01f * f(hp));
}

// 10 health regains 1 per step, and 6 or less regains nothing.
int64_t healingOf(int64_t hp) noexcept { return truncToInt64(f(hp) * kHealShare); }

int64_t leatherReward(int64_t skin, float pat3) noexcept {
  return combat::addSaturating(skin, roundHalfEven(pat3 * 0.01f * f(skin)));
}

int monsterGroup(int64_t stageCount) noexcept {
  if (stageCount < 0) return 0;
  if (stageCount == kLastStage) return kMonsterGroups - 1;
  if (stageCount > kLastStage) return kMonsterGroups - 2;
  return static_cast<int>(stageCount / tuning::kStagesPerGroup);
}

// Upper limits belong to the lower band: 200 gives 0 and 201 gives 1. The result stays within
// 0..5, which PatView uses unchecked as an index into six sprites.
int petBand(int64_t level) noexcept {
  if (level <= 200) return 0;
  if (level <= 400) return 1;
  if (level <= 600) return 2;
  if (level <= 800) return 3;
  if (level == 1001) return 5;
  return 4;
}

int relicForKill(int64_t stageCount) noexcept {
  constexpr int64_t every = tuning::kStagesPerRelic;
  if (stageCount < every - 1 || stageCount >= every * kRelics || (stageCount + 1) % every != 0) return 0;
  return static_cast<int>((stageCount + 1) / every);
}

bool grantRelic(userInfo& u) noexcept {
  const int i = relicForKill(u._stageCount);
  // Relic is a running count, not a set. Climbing again after a rebirth therefore grants nothing
  // until a higher hundred is reached.
  if (i == 0 || u.Relic >= i) return false;
  u.Relic = i;
  return true;
}

int64_t rebirthStones(int64_t stageCount) noexcept { return stageCount >= 10 ? stageCount / 10 : 0; }

std::string rebirthLabel(int64_t stageCount) {
  if (stageCount >= 10) return "(강화석 " + eng::formatInt(rebirthStones(stageCount)) + " 개 지급)";
  return "(강화석 0개 지급)";
}

std::string stageLabel(int64_t stageCount) {
  return eng::formatGrouped(combat::addSaturating(stageCount, 1)) + " / " + eng::formatInt(kShownStages);
}

int64_t petPrice(int pet, const user_pat& row) noexcept { return pet == 1 ? row.skin : row.stone; }

PetState petState(int pet, int64_t level, const userPat& table, int64_t money) noexcept {
  PetState p;
  p.cost = petPrice(pet, rowAt(table.r, level));
  const int64_t last = static_cast<int64_t>(table.r.size()) - 1;
  // An empty table gives last = -1, so level 0 already counts as maxed and is never affordable.
  p.maxed = level >= last;
  p.affordable = !p.maxed && money >= p.cost;
  return p;
}

PetSlot petSlot(int pet, int64_t level, const userPat& table, int64_t money) {
  const user_pat& row = rowAt(table.r, level);
  const PetState state = petState(pet, level, table, money);
  PetSlot s;
  s.cost = state.cost;
  s.level = "Lv." + eng::formatGrouped(level);
  s.price = eng::formatGrouped(s.cost);
  switch (pet) {
    case 1: s.ability = "공격력\n" + eng::formatN0(row.pat1) + "% 증가"; break;
    case 2: s.ability = "몬스터 체력대비\n" + eng::formatGeneral(row.pat2) + "% 1회 공격"; break;
    default: s.ability = "가죽 획득량\n" + eng::formatN0(row.pat3) + "% 증가"; break;
  }
  s.maxed = state.maxed;
  s.affordable = state.affordable;
  // Only the two texts are replaced; the ability and the cost keep the values of the row read
  // above.
  if (s.maxed) {
    s.level = "Lv.MAX";
    s.price = "MAX";
  }
  return s;
}

}  // namespace stage
