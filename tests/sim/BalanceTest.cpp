// The built-in tables against a player at the maximum of everything without an aura
// or a video: every stage monster falls to held fire within a minute (its
// regeneration never outpaces the damage), and every boss within its 30 s. Worked
// out with the game's own hit, strike and healing rules.
#include <gtest/gtest.h>

#include <string>

#include "combat/Damage.h"
#include "core/BuiltinTables.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "sim/Policy.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"

namespace {

template <class T>
T builtin(const char* name) {
  const auto text = builtin_tables::find(std::string("xml_") + name);
  EXPECT_TRUE(text.has_value()) << name;
  std::string error;
  auto t = parseTable<T>(text ? *text : std::string_view{}, &error);
  EXPECT_TRUE(t.has_value()) << name << ": " << error;
  return t ? *t : T{};
}

struct Tables {
  userReinforce rein = builtin<userReinforce>("reinforce");
  userPat pat = builtin<userPat>("pat");
  userMonster monster = builtin<userMonster>("monster");
  userBoss boss = builtin<userBoss>("boss");
};

// Every level at its table's last row, every achievement done, every relic held, no
// aura.
userInfo maxedPlayer(const Tables& t) {
  userInfo u;
  u._inc = u._pro = u._per = static_cast<int64_t>(t.rein.r.size()) - 1;
  u._pat1 = u._pat2 = u._pat3 = static_cast<int32_t>(t.pat.r.size()) - 1;
  u.achievements.fill(1);
  u.Relic = stage::kRelics;
  u.putAura = 0;
  return u;
}

// The expected damage of a stage hit: the critical roll's share of 100 draws.
double expectedStageHit(const stage::StageAttack& a) {
  const int64_t normal = stage::normalDamage(a);
  const int64_t critical = stage::criticalBase(normal, a.probability);
  int crits = 0;
  for (int32_t r = 1; r <= 100; ++r) crits += stage::isCritical(a.percent, r) ? 1 : 0;
  return (100 - crits) / 100.0 * static_cast<double>(normal) + crits / 100.0 * static_cast<double>(critical);
}

constexpr double kStageKillSeconds = 60.0;

TEST(BalanceTest, EveryStageMonsterFallsToTheBestPlayerWithoutAnAuraWithinAMinute) {
  const Tables t;
  const userInfo u = maxedPlayer(t);
  const CsStageMonster look;  // the relics' powers are the monster's
  const stage::StageAttack a = stage::stageAttack(u, t.rein, t.pat, look.PelicPower);
  const double perHeal = expectedStageHit(a) * sim::kHeldShotsPerSecond * stage::kHealSeconds;
  std::string slow;
  for (size_t s = 0; s < t.monster.r.size(); ++s) {
    const int64_t hp = t.monster.r[s].hp;
    const int64_t heal = stage::healingOf(hp);
    double left = static_cast<double>(stage::subSaturating(hp, stage::openingStrike(u._pat2, rowAt(t.pat.r, u._pat2).pat2, hp)));
    double seconds = 0;
    // three seconds of hits, then the monster regains its share
    while (left > perHeal && seconds < kStageKillSeconds) {
      left = std::min(static_cast<double>(hp), left - perHeal + static_cast<double>(heal));
      seconds += stage::kHealSeconds;
    }
    seconds += left / (perHeal / stage::kHealSeconds);
    if (static_cast<double>(heal) >= perHeal || seconds > kStageKillSeconds)
      slow += "  stage " + std::to_string(s + 1) + ": " + std::to_string(hp) + " hp regains " + std::to_string(heal) +
              " every 3 s against " + std::to_string(static_cast<int64_t>(perHeal)) + "\n";
  }
  EXPECT_TRUE(slow.empty()) << "monsters the best player without an aura cannot bring down within a minute:\n" << slow;
}

TEST(BalanceTest, EveryBossFallsToTheBestPlayerWithoutAnAuraWithinItsFight) {
  const Tables t;
  const userInfo u = maxedPlayer(t);
  const double dealt = sim::expectedHit(u, t.rein) * sim::kHeldShotsPerSecond * sim::kBossFightSeconds *
                       sim::kBossShareCounted;
  for (size_t b = 0; b < t.boss.r.size(); ++b)
    EXPECT_LE(static_cast<double>(t.boss.r[b].hp), dealt) << "boss " << b + 1;
}

}  // namespace
