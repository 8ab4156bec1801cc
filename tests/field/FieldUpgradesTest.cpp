// The reinforcement panel bought by holding, its last row, the dimension shift and
// the planet-dungeon button.
#include <gtest/gtest.h>

#include "core/Manager.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

// --- reinforcement panel ---

TEST_F(FieldTest, HoldingBuysEveryTenthOfASecondAndTheTimerCarriesOver) {
  play([](userInfo& u) { u.gold = 1'000'000'000; });
  g()->reinforceOpen();
  // The button is switched on by the per-frame update after the panel opens, so the test needs
  // this frame before it can press.
  frames(1);
  eng::Button* b = button("_reinforceButtons[0]");
  ASSERT_TRUE(b->interactable);
  b->press();
  // The hold spans two full tenths, which buys two levels and leaves 0.05 s in _rein1Time.
  frames(15);  // 0.25 s
  b->release(false);
  EXPECT_EQ(rec()._inc, 2);
  EXPECT_NEAR(g()->_rein1Time, 0.05f, 1e-6f);
  frames(30);
  EXPECT_EQ(rec()._inc, 2);
  b->press();
  // Three frames are only 0.05 s and would buy nothing alone. Added to the time left from the
  // first hold they reach 0.1 s, hence level 3.
  frames(3);
  b->release(false);
  EXPECT_EQ(rec()._inc, 3);
  // the other two upgrades were never touched
  EXPECT_EQ(rec()._pro, 0);
  EXPECT_EQ(rec()._per, 0);
}

TEST_F(FieldTest, ATapShorterThanATenthBuysNothing) {
  play([](userInfo& u) { u.gold = 1'000'000; });
  g()->reinforceOpen();
  frames(1);
  // Pressed and released between two frames, the button never gathers hold time, so ample gold
  // makes no difference.
  button("_reinforceButtons[1]")->click();
  frames(3);
  EXPECT_EQ(rec()._pro, 0);
}

TEST_F(FieldTest, GoldExactlyThePriceBuysAndLeavesNothing) {
  int64_t price = 0;
  play([&](userInfo& u) {
    u.gold = Manager::instance->UserReinforce.r[1].pgold;
    price = u.gold;
  });
  frames(1);
  EXPECT_TRUE(button("_reinforceButtons[2]")->interactable);
  g()->reinforce_per();
  EXPECT_EQ(rec()._per, 1);
  EXPECT_EQ(rec().gold, 0);
  frames(1);
  EXPECT_FALSE(button("_reinforceButtons[2]")->interactable);
  // Guards the test itself: with a price of 0, the check for no gold left would pass without
  // anything being paid.
  EXPECT_GT(price, 0);
}

// A buy is written to the store at once, with the gold it cost: a game that ends
// right after it (before any planet or scene start saves again) keeps what was paid for.
TEST_F(FieldTest, EveryPurchaseIsInTheStoreAtOnce) {
  const struct {
    const char* name;
    void (CsGameManager::*buy)();
    int64_t userInfo::*level;
  } cases[] = {
      {"attack", &CsGameManager::reinforce_inc, &userInfo::_inc},
      {"critical damage", &CsGameManager::reinforce_pro, &userInfo::_pro},
      {"critical chance", &CsGameManager::reinforce_per, &userInfo::_per},
      {"dimension shift", &CsGameManager::dimention, &userInfo::_dim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play([](userInfo& u) { u.gold = 1'000'000'000'000'000; });
    frames(1);
    ASSERT_EQ(stored().*c.level, 0);
    const uint64_t saves = manager().saves();
    (g()->*c.buy)();
    ASSERT_EQ(rec().*c.level, 1);
    ASSERT_LT(rec().gold, 1'000'000'000'000'000);
    EXPECT_EQ(manager().saves(), saves + 1);
    const userInfo s = stored();
    EXPECT_EQ(s.*c.level, 1);
    EXPECT_EQ(s.gold, rec().gold);
  }
}

TEST_F(FieldTest, AtTheLastRowTheSlotsSayMaxAndTheButtonIsOff) {
  play([](userInfo& u) {
    // Levels count from 0, so the last row is the table's size less one and no further row exists
    // to buy.
    u._inc = static_cast<int64_t>(Manager::instance->UserReinforce.r.size()) - 1;
    u.gold = 9'000'000'000'000;
  });
  frames(1);
  EXPECT_EQ(text("reinforceTexts[3]"), "공격력 MAX");
  EXPECT_EQ(text("reinforceTexts[6]"), "MAX");
  EXPECT_FALSE(button("_reinforceButtons[0]")->interactable);
  // Each upgrade is judged by its own level, so the one at its end does not switch off the others.
  EXPECT_TRUE(button("_reinforceButtons[1]")->interactable);
  const int64_t before = rec()._inc;
  g()->reinforce_inc();
  EXPECT_EQ(rec()._inc, before);
}

// --- dimension shift and planet dungeon ---

TEST_F(FieldTest, AShiftWithExactGoldSucceedsAndClosesThePanel) {
  play([](userInfo& u) {
    // Gold equal to the price is enough, so the comparison must let equality through. Nothing is
    // left over, which is why the button is off again a frame later.
    u.gold = Manager::instance->UserDimention.r[1].gold;
    u._inc = 3;
    u.planet1 = 2;
    u.tPlanet2 = 9;
  });
  frames(1);
  EXPECT_TRUE(button("_dim")->interactable);
  g()->openPanel(find("dimentinPanel"));
  g()->dimention();
  EXPECT_EQ(rec()._dim, 1);
  EXPECT_EQ(rec().gold, 0);
  EXPECT_EQ(rec().achievements[4], 1);
  EXPECT_FALSE(active("dimentinPanel"));
  EXPECT_EQ(rec()._inc, 3);
  EXPECT_EQ(rec().planet1, 2);
  EXPECT_EQ(rec().tPlanet2, 9);
  frames(1);
  EXPECT_EQ(text("dimText"), "1차원\n(골드 10% 증가)");
  EXPECT_FALSE(button("_dim")->interactable);
  EXPECT_EQ(find("_dim")->getComponent<eng::Image>()->color, (eng::Color{0.7f, 0.7f, 0.7f, 1}));
}

TEST_F(FieldTest, AnUnaffordableShiftShowsThePriceAndStaysOpen) {
  play([](userInfo& u) { u.gold = 5; });
  g()->openPanel(find("dimentinPanel"));
  g()->dimention();
  EXPECT_EQ(rec()._dim, 0);
  EXPECT_EQ(rec().gold, 5);
  // A refused shift takes no gold and leaves the panel up with its price; only a successful one
  // closes it.
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, AtTheLastDimensionTheEndMessageShows) {
  play([](userInfo& u) { u._dim = static_cast<int64_t>(Manager::instance->UserDimention.r.size()) - 1; });
  g()->openPanel(find("dimentinPanel"));
  EXPECT_EQ(g()->_dimText->text, "더 이상 차원이동 할 수 없습니다.");
  g()->dimention();
  EXPECT_EQ(g()->_dimText->text, "더 이상 차원이동 할 수 없습니다.");
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, ThePlanetDungeonOpensOnlyWithThirtyBosses) {
  play([](userInfo& u) { u.bossCount = 29; });
  g()->PlanetScene();
  EXPECT_TRUE(active("PlanetPanel"));
  // The refusal panel is closed before the second try, so what follows comes from the call with 30
  // bosses alone.
  g()->closePanel();
  rec().bossCount = 30;
  g()->PlanetScene();
  EXPECT_EQ(manager()._d2, 1);
  EXPECT_EQ(rec().d1Time, 60.0f);
  EXPECT_TRUE(active("bloading"));
  // The switch does not finish inside the call: the indicator is already up, and the new scene is
  // in place some frames later.
  frames(5);
  EXPECT_EQ(world().sceneName(), "Stage");
}

}  // namespace
