// The bot's decisions, on the game's own rules.
#include "sim/Policy.h"

#include "combat/Damage.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "field/FieldRules.h"

namespace sim {

bool policyNamed(std::string_view name, Policy& out) {
  if (name == "hold") {
    out = {std::string(name), Fire::Hold};
    return true;
  }
  if (name == "auto") {
    out = {std::string(name), Fire::Auto};
    return true;
  }
  return false;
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

double expectedHit(const userInfo& u, const userReinforce& t) noexcept {
  const combat::AttackTerms a = combat::attackTerms(u, t);
  const int64_t normal = combat::normalDamage(a.increase, a.achieved);
  // the critical roll draws 1..100: a chance of p percent is critical p times in 100
  thread_local float lastPercent = -1;
  thread_local double lastChance = 0;
  if (a.percent != lastPercent) {
    int crits = 0;
    for (int32_t r = 1; r <= 100; ++r) crits += combat::isCritical(a.percent, r) ? 1 : 0;
    lastPercent = a.percent;
    lastChance = crits / 100.0;
  }
  const double chance = lastChance;
  const double critical = static_cast<double>(combat::criticalBase(normal, a.probability));
  return (1.0 - chance) * static_cast<double>(normal) + chance * critical;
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
}  // namespace

Choice bestPurchase(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept {
  Choice best;
  double bestGain = 0;
  const double now = expectedHit(u, rein);
  consider(u, rein, &userInfo::_inc, Buy::Attack, now, best, bestGain);
  consider(u, rein, &userInfo::_pro, Buy::CritDamage, now, best, bestGain);
  consider(u, rein, &userInfo::_per, Buy::CritChance, now, best, bestGain);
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

bool bossWinnable(const userInfo& u, const userReinforce& rein, const userBoss& bosses) noexcept {
  if (u.bossCount < 0 || u.bossCount >= static_cast<int32_t>(bosses.r.size())) return false;
  const double hp = static_cast<double>(rowAt(bosses.r, u.bossCount).hp);
  const double dealt = expectedHit(u, rein) * kHeldShotsPerSecond * kBossFightSeconds * kBossShareCounted;
  return dealt >= hp;
}

}  // namespace sim
