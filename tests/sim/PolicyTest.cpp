// The bot's rules read through the game's own: policy names, the aura's mean factor,
// the aura it wears, and when a rebirth pays.
#include <gtest/gtest.h>

#include <string>

#include "collection/CsAuraPanel.h"
#include "core/BuiltinTables.h"
#include "core/Tables.h"
#include "core/UserInfo.h"
#include "sim/Policy.h"
#include "stage/CsStageMonster.h"

namespace {

TEST(PolicyTest, NamesAreReadWithTheirSwitchesOrRefused) {
  struct Case {
    const char* name;
    bool ok;
    sim::Fire fire;
    bool aura, videos;
  };
  const Case cases[] = {
      {"hold", true, sim::Fire::Hold, true, false},
      {"auto", true, sim::Fire::Auto, true, false},
      {"hold+videos", true, sim::Fire::Hold, true, true},
      {"auto+no-aura", true, sim::Fire::Auto, false, false},
      {"hold+videos+no-aura", true, sim::Fire::Hold, false, true},
      {"hold+", false, {}, false, false},
      {"hold+videos+videos", false, {}, false, false},
      {"+videos", false, {}, false, false},
      {"videos", false, {}, false, false},
      {"hold+fast", false, {}, false, false},
      {"", false, {}, false, false},
  };
  for (const Case& c : cases) {
    sim::Policy p;
    EXPECT_EQ(sim::policyNamed(c.name, p), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(p.fire, c.fire) << c.name;
    EXPECT_EQ(p.aura, c.aura) << c.name;
    EXPECT_EQ(p.videos, c.videos) << c.name;
    EXPECT_EQ(p.name, c.name);
  }
}

// The aura raises a critical hit 14 times in 100 by 2..5 (auras 1..4) and 24 times
// in 100 by 7 (aura 5).
TEST(PolicyTest, TheAurasMeanFactorIsTheirRollsShare) {
  const double expected[] = {1.0, 1.14, 1.28, 1.42, 1.56, 2.44};
  for (int a = 0; a <= 5; ++a) EXPECT_NEAR(sim::auraFactor(a), expected[a], 1e-9) << "aura " << a;
  EXPECT_EQ(sim::auraFactor(6), 1.0);
  EXPECT_EQ(sim::auraFactor(-1), 1.0);
}

TEST(PolicyTest, TheStrongestUnlockedAuraIsWorn) {
  const CsAuraPanel panel;
  userInfo u;
  EXPECT_EQ(sim::strongestAura(u, panel.planetCount), 0);
  u.tPlanet1 = panel.planetCount[0];
  EXPECT_EQ(sim::strongestAura(u, panel.planetCount), 1);
  // the fifth comes from the rarest planet, and may come before the others
  u.tPlanet5 = panel.planetCount[4];
  EXPECT_EQ(sim::strongestAura(u, panel.planetCount), 5);
  u.tPlanet5 -= 1;
  u.tPlanet3 = panel.planetCount[2];
  EXPECT_EQ(sim::strongestAura(u, panel.planetCount), 3);
}

template <class T>
T builtin(const char* name) {
  const auto text = builtin_tables::find(std::string("xml_") + name);
  std::string error;
  auto t = parseTable<T>(text ? *text : std::string_view{}, &error);
  EXPECT_TRUE(t.has_value()) << name << ": " << error;
  return t ? *t : T{};
}

// Stuck at a stage, the leather of the climb back against the same gold in upgrades.
TEST(PolicyTest, ARebirthPaysWhenTheClimbsLeatherBeatsItsGoldInUpgrades) {
  const userReinforce rein = builtin<userReinforce>("reinforce");
  const userPat pat = builtin<userPat>("pat");
  const userMonster monster = builtin<userMonster>("monster");
  const CsStageMonster look;
  const sim::StageTables st{rein, pat, monster, look.PelicPower};
  constexpr int64_t kPrice = 10'000'000;
  userInfo u;
  u._inc = u._pro = u._per = 500;
  u.bossCount = 30;
  // two hundred stages of leather buy many levels of the first pet
  u._stageCount = 200;
  u._pat1 = 150;
  EXPECT_TRUE(sim::rebirthPays(u, st, kPrice));
  // below ten stages it pays no stone and hardly any leather
  u._stageCount = 9;
  EXPECT_FALSE(sim::rebirthPays(u, st, kPrice));
  // with the first pet at its last level the leather buys nothing
  u._stageCount = 200;
  u._pat1 = static_cast<int32_t>(pat.r.size()) - 1;
  EXPECT_FALSE(sim::rebirthPays(u, st, kPrice));
  // early upgrades are cheap: the same gold in them beats the leather of a short climb
  u = {};
  u._inc = u._pro = u._per = 100;
  u._stageCount = 10;
  u._pat1 = 60;
  EXPECT_FALSE(sim::rebirthPays(u, st, kPrice));
}

}  // namespace
