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
// The share the next level of an upgrade adds to a hit, per gold.
void consider(const userInfo& u, const userReinforce& rein, int64_t userInfo::*level, Buy what, double now,
              Choice& best, double& bestGain) {
  const field::Upgrade up = field::upgradeAt(u.*level, u.gold, rein);
  if (up.maxed || up.price <= 0) return;
  userInfo next = u;
  next.*level += 1;
  const double gain = (expectedHit(next, rein) - now) / (now > 0 ? now : 1.0) / static_cast<double>(up.price);
  if (gain > bestGain) {
    bestGain = gain;
    best = {what, up.price, up.affordable};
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
  // criticals pay only with both a chance and a bonus: the next level of each bought
  // together is weighed too, and the cheaper of the two is bought first
  const field::Upgrade pro = field::upgradeAt(u._pro, u.gold, rein);
  const field::Upgrade per = field::upgradeAt(u._per, u.gold, rein);
  if (!pro.maxed && !per.maxed && pro.price > 0 && per.price > 0) {
    userInfo next = u;
    next._pro += 1;
    next._per += 1;
    const double gain = (expectedHit(next, rein) - now) / (now > 0 ? now : 1.0) /
                        static_cast<double>(combat::addSaturating(pro.price, per.price));
    if (gain > bestGain) {
      bestGain = gain;
      best = pro.price <= per.price ? Choice{Buy::CritDamage, pro.price, pro.affordable}
                                    : Choice{Buy::CritChance, per.price, per.affordable};
    }
  }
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
