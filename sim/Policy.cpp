// The bot's decisions, on the game's own rules.
#include "sim/Policy.h"

#include <algorithm>
#include <array>

#include "collection/CsAuraPanel.h"
#include "combat/Damage.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "field/FieldRules.h"
#include "stage/StageRules.h"

namespace sim {

bool policyNamed(std::string_view name, Policy& out) {
  Policy p;
  p.name = std::string(name);
  std::string_view rest = name;
  const auto plus = rest.find('+');
  const std::string_view base = rest.substr(0, plus);
  if (base == "hold") p.fire = Fire::Hold;
  else if (base == "auto") p.fire = Fire::Auto;
  else return false;
  rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
  bool sawAura = false, sawVideos = false;
  while (!rest.empty()) {
    const auto next = rest.find('+');
    const std::string_view part = rest.substr(0, next);
    if (part == "no-aura" && !sawAura) {
      p.aura = false;
      sawAura = true;
    } else if (part == "videos" && !sawVideos) {
      p.videos = true;
      sawVideos = true;
    } else {
      return false;
    }
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
  }
  // "hold+" is no name either
  if (!name.empty() && name.back() == '+') return false;
  out = p;
  return true;
}

const char* buyName(Buy b) noexcept {
  switch (b) {
    case Buy::None: return "none";
    case Buy::Attack: return "attack";
    case Buy::CritDamage: return "critical damage";
    case Buy::CritChance: return "critical chance";
    case Buy::Dimension: return "dimension";
  }
  return "none";
}

double criticalShare(float percent) noexcept {
  // a hot path of every decision, asked about a few chances in turn: the last
  // answers are kept
  struct Known {
    float percent = -1;
    double share = 0;
  };
  thread_local std::array<Known, 8> known{};
  thread_local size_t next = 0;
  for (const Known& k : known)
    if (k.percent == percent) return k.share;
  int crits = 0;
  for (int32_t r = 1; r <= 100; ++r) crits += combat::isCritical(percent, r) ? 1 : 0;
  known[next] = {percent, crits / 100.0};
  next = (next + 1) % known.size();
  return crits / 100.0;
}

double auraFactor(int32_t putAura) noexcept {
  static const std::array<double, 6> kFactors = [] {
    std::array<double, 6> f{};
    for (int32_t a = 0; a < 6; ++a) {
      double sum = 0;
      for (int32_t r = 1; r <= 100; ++r) sum += static_cast<double>(combat::applyAura(1000, a, r).damage) / 1000.0;
      f[static_cast<size_t>(a)] = sum / 100.0;
    }
    return f;
  }();
  return putAura >= 0 && putAura < 6 ? kFactors[static_cast<size_t>(putAura)] : 1.0;
}

namespace {
// The mean of a hit that is `normal`, or with the critical chance of `percent` the
// critical base times the worn aura's mean factor.
double meanHit(int64_t normal, int64_t criticalBase, float percent, int32_t putAura) noexcept {
  const double chance = criticalShare(percent);
  const double critical = static_cast<double>(criticalBase) * auraFactor(putAura);
  return (1.0 - chance) * static_cast<double>(normal) + chance * critical;
}
}  // namespace

double expectedHit(const userInfo& u, const userReinforce& t) noexcept {
  const combat::AttackTerms a = combat::attackTerms(u, t);
  const int64_t normal = combat::normalDamage(a.increase, a.achieved);
  return meanHit(normal, combat::criticalBase(normal, a.probability), a.percent, a.putAura);
}

namespace {
// The share the next levels of an upgrade add to a hit, per gold. The critical roll
// draws whole numbers, so a chance rises in steps of a whole percent: levels that
// change nothing alone are weighed together with the ones up to the next step, at
// the sum of their prices, and the first of them is what is bought.
void consider(const userInfo& u, const userReinforce& rein, int64_t userInfo::*level, Buy what, double now,
              Choice& best, double& bestGain) {
  constexpr int kLookAhead = 20;
  const field::Upgrade first = field::upgradeAt(u.*level, u.gold, rein);
  if (first.maxed || first.price <= 0) return;
  userInfo next = u;
  int64_t price = 0;
  for (int k = 0; k < kLookAhead; ++k) {
    const field::Upgrade up = field::upgradeAt(next.*level, u.gold, rein);
    if (up.maxed || up.price <= 0) return;
    price = combat::addSaturating(price, up.price);
    next.*level += 1;
    const double after = expectedHit(next, rein);
    if (after <= now) continue;
    const double gain = (after - now) / (now > 0 ? now : 1.0) / static_cast<double>(price);
    if (gain > bestGain) {
      bestGain = gain;
      best = {what, first.price, first.affordable};
    }
    return;
  }
}

Choice bestUpgrade(const userInfo& u, const userReinforce& rein, double& bestGain) noexcept {
  Choice best;
  const double now = expectedHit(u, rein);
  consider(u, rein, &userInfo::_inc, Buy::Attack, now, best, bestGain);
  consider(u, rein, &userInfo::_pro, Buy::CritDamage, now, best, bestGain);
  consider(u, rein, &userInfo::_per, Buy::CritChance, now, best, bestGain);
  return best;
}
}  // namespace

Choice bestPurchase(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept {
  double bestGain = 0;
  Choice best = bestUpgrade(u, rein, bestGain);
  const field::DimShift d = field::dimShiftAt(u._dim, dim);
  if (!d.maxed && d.price > 0) {
    // the gold of a planet of the first kind before and after, as the game pays it
    const int64_t base = 100;
    const double before = static_cast<double>(combat::planetGold(base, u, dim));
    userInfo next = u;
    next._dim += 1;
    const double after = static_cast<double>(combat::planetGold(base, next, dim));
    const double gain = (after - before) / (before > 0 ? before : 1.0) / static_cast<double>(d.price);
    if (gain > bestGain) {
      bestGain = gain;
      best = {Buy::Dimension, d.price, u.gold >= d.price};
    }
  }
  return best;
}

Choice PurchaseMemo::operator()(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept {
  const std::array<int64_t, 6> key{u._inc, u._pro, u._per, u._dim, combat::achievedSum(u), u.putAura};
  if (!valid_ || key != key_) {
    choice_ = bestPurchase(u, rein, dim);
    key_ = key;
    valid_ = true;
  }
  Choice c = choice_;
  c.affordable = c.what != Buy::None && u.gold >= c.price;
  return c;
}

double shotsPerSecond(const Policy& p) noexcept {
  return p.fire == Fire::Hold ? kHeldShotsPerSecond : kAutoShotsPerSecond;
}

bool bossWinnable(const userInfo& u, const userReinforce& rein, const userBoss& bosses) noexcept {
  if (u.bossCount < 0 || u.bossCount >= static_cast<int32_t>(bosses.r.size())) return false;
  const double hp = static_cast<double>(rowAt(bosses.r, u.bossCount).hp);
  const double dealt = expectedHit(u, rein) * kHeldShotsPerSecond * kBossFightSeconds * kBossShareCounted;
  return dealt >= hp;
}

// --- the stage ---

double expectedStageHit(const stage::StageAttack& a) noexcept {
  const int64_t normal = stage::normalDamage(a);
  return meanHit(normal, stage::criticalBase(normal, a.probability), a.percent, a.putAura);
}

double expectedStageHit(const userInfo& u, const StageTables& t) noexcept {
  return expectedStageHit(stage::stageAttack(u, t.rein, t.pat, t.relicPowers));
}

double stageKillSeconds(const userInfo& u, const StageTables& t, int64_t stageCount, double shots) noexcept {
  constexpr double kNever = 1e18;
  if (t.monster.r.empty() || shots <= 0) return kNever;
  const int64_t hp = rowAt(t.monster.r, stageCount).hp;
  const double heal = static_cast<double>(stage::healingOf(hp));
  const double perHeal = expectedStageHit(u, t) * shots * stage::kHealSeconds;
  if (perHeal <= 0) return kNever;
  const int64_t strike = stage::openingStrike(u._pat2, rowAt(t.pat.r, u._pat2).pat2, hp);
  double left = static_cast<double>(stage::subSaturating(hp, strike));
  double seconds = 0;
  // three seconds of hits, then the monster regains its share
  while (left > perHeal) {
    if (heal >= perHeal || seconds > kStageGiveUpSeconds) return kNever;
    left = std::min(static_cast<double>(hp), left - perHeal + heal);
    seconds += stage::kHealSeconds;
  }
  return seconds + left / (perHeal / stage::kHealSeconds);
}

bool stageWinnable(const userInfo& u, const StageTables& t, double shots) noexcept {
  return stageKillSeconds(u, t, u._stageCount, shots) <= kStageKillLimitSeconds;
}

namespace {
// Leather buys levels of the first pet, as the pet button does.
void spendLeather(userInfo& u, const userPat& pat) noexcept {
  const int64_t last = static_cast<int64_t>(pat.r.size()) - 1;
  while (u._pat1 < last) {
    const int64_t price = stage::petPrice(1, rowAt(pat.r, u._pat1));
    if (price <= 0 || u.skin < price) return;
    u.skin -= price;
    u._pat1 += 1;
  }
}
}  // namespace

bool rebirthPays(const userInfo& u, const StageTables& t, int64_t price) noexcept {
  if (u._stageCount < 10 || u._stageCount > stage::kLastStage) return false;
  // the rebirth: the leather of the climb back
  userInfo reborn = u;
  const float pat3 = rowAt(t.pat.r, u._pat3).pat3;
  for (int64_t s = 0; s < u._stageCount; ++s)
    reborn.skin = combat::addSaturating(reborn.skin, stage::leatherReward(rowAt(t.monster.r, s).skin, pat3));
  spendLeather(reborn, t.pat);
  // the same gold in upgrades, bought by the purchase rule
  userInfo spent = u;
  spent.gold = price;
  for (int i = 0; i < 1000; ++i) {
    double gain = 0;
    const Choice c = bestUpgrade(spent, t.rein, gain);
    if (c.what == Buy::None || !c.affordable) break;
    spent.gold -= c.price;
    if (c.what == Buy::Attack) spent._inc += 1;
    else if (c.what == Buy::CritDamage) spent._pro += 1;
    else spent._per += 1;
  }
  spendLeather(spent, t.pat);
  return expectedStageHit(reborn, t) > expectedStageHit(spent, t);
}

bool RebirthMemo::operator()(const userInfo& u, const StageTables& t, int64_t price) noexcept {
  // everything rebirthPays reads of the record: the levels, the leather, the stage,
  // the relics and the worn aura (not the gold)
  const std::array<int64_t, 12> key{u._inc,   u._pro,  u._per,         combat::achievedSum(u), u.putAura, u._pat1,
                                    u._pat2,  u._pat3, u._stageCount, u.skin,                 u.Relic,   price};
  if (!valid_ || key != key_) {
    pays_ = rebirthPays(u, t, price);
    key_ = key;
    valid_ = true;
  }
  return pays_;
}

int32_t strongestAura(const userInfo& u, std::span<const int32_t> thresholds) noexcept {
  for (int32_t k = static_cast<int32_t>(std::min<size_t>(thresholds.size(), CsAuraPanel::kAuras)); k >= 1; --k)
    if (CsAuraPanel::kills(u, k) >= thresholds[static_cast<size_t>(k - 1)]) return k;
  return 0;
}

}  // namespace sim
