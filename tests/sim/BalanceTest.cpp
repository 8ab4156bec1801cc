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

constexpr double kStageKillSeconds = 60.0;

TEST(BalanceTest, EveryStageMonsterFallsToTheBestPlayerWithoutAnAuraWithinAMinute) {
  const Tables t;
  const userInfo u = maxedPlayer(t);
  const CsStageMonster look;  // the relics' powers are the monster's
  // the bot's own estimate of a fight: three seconds of hits, then the monster
  // regains its share
  const sim::StageTables st{t.rein, t.pat, t.monster, look.PelicPower};
  const double perHeal = sim::expectedStageHit(u, st) * sim::kHeldShotsPerSecond * stage::kHealSeconds;
  std::string slow;
  for (size_t s = 0; s < t.monster.r.size(); ++s) {
    const int64_t hp = t.monster.r[s].hp;
    const int64_t heal = stage::healingOf(hp);
    const double seconds = sim::stageKillSeconds(u, st, static_cast<int64_t>(s), sim::kHeldShotsPerSecond);
    if (static_cast<double>(heal) >= perHeal || seconds > kStageKillSeconds)
      slow += "  stage " + std::to_string(s + 1) + ": " + std::to_string(hp) + " hp regains " + std::to_string(heal) +
              " every 3 s against " + std::to_string(static_cast<int64_t>(perHeal)) + "\n";
  }
  EXPECT_TRUE(slow.empty()) << "monsters the best player without an aura cannot bring down within a minute:\n" << slow;
}

// The ending is the ladder's climax even for the best player without an aura: the
// last monster holds out far longer than any stage before it, the last wall
// included, while still falling within the minute above.
TEST(BalanceTest, TheLastMonsterIsTheBestPlayersLongestFightByFar) {
  const Tables t;
  const userInfo u = maxedPlayer(t);
  const CsStageMonster look;
  const sim::StageTables st{t.rein, t.pat, t.monster, look.PelicPower};
  const auto last = static_cast<int64_t>(t.monster.r.size()) - 1;
  ASSERT_GT(last, 0);
  double longest = 0;
  int64_t longestStage = 0;
  for (int64_t s = 0; s < last; ++s) {
    const double seconds = sim::stageKillSeconds(u, st, s, sim::kHeldShotsPerSecond);
    if (seconds > longest) {
      longest = seconds;
      longestStage = s;
    }
  }
  const double ending = sim::stageKillSeconds(u, st, last, sim::kHeldShotsPerSecond);
  EXPECT_GT(ending, 2.0 * longest) << "the last monster falls in " << ending << " s, stage " << longestStage + 1
                                   << " in " << longest << " s";
}

// The estimate itself on one monster: a fight the regeneration wins never ends, and
// a monster that the first three seconds bring down falls in their share of them.
TEST(BalanceTest, TheFightEstimateSeesTheRegenerationAndThePetsStrike) {
  const Tables t;
  const CsStageMonster look;
  userMonster one;
  one.r.push_back({1'000'000, 10});
  const sim::StageTables st{t.rein, t.pat, one, look.PelicPower};
  userInfo u;  // a new player: 35 a hit
  const double hit = sim::expectedStageHit(u, st);
  ASSERT_GT(hit, 0);
  // 20 shots a second deal 60 hits in 3 s; the monster regains 150,000 in that time
  EXPECT_GE(sim::stageKillSeconds(u, st, 0, sim::kHeldShotsPerSecond), 1e17);
  one.r[0].hp = static_cast<int64_t>(hit * 30);  // thirty hits: a second and a half
  EXPECT_NEAR(sim::stageKillSeconds(u, st, 0, sim::kHeldShotsPerSecond), 1.5, 0.01);
  // the second pet's opening strike takes its share first
  u._pat2 = static_cast<int32_t>(t.pat.r.size()) - 1;
  const double strike = static_cast<double>(rowAt(t.pat.r, u._pat2).pat2) / 100.0;
  EXPECT_NEAR(sim::stageKillSeconds(u, st, 0, sim::kHeldShotsPerSecond), 1.5 * (1 - strike), 0.02);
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
