// The stage monster: normal and critical hits, regeneration with its numbers, the
// kill with its leather, the relic of every hundredth stage, and the final shake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "tests/support/StageFixture.h"

namespace {

TEST_F(StageTest, NormalHitUsesPetAchievementsAndRelics) {
  play([](userInfo& u) {
    u._pat1 = 1;
    u.Relic = 2;
    u.achievements[0] = u.achievements[1] = u.achievements[2] = 1;
  });
  plainAttack(0);
  manager().UserPat.r = {{0, 0, 0, 1, 1}, {10, 0, 0, 1, 1}};
  mon()->PelicPower = {5, 15, 100, 100, 100, 100, 100, 100, 100, 100};
  const int64_t before = mon()->MonsterHP;
  hit();
  EXPECT_EQ(before - mon()->MonsterHP, 1155);
  EXPECT_EQ(mon()->c, 0);
  auto shown = shownNumbers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->text, "1,155");
  EXPECT_EQ(shown[0]->outlineColor, CsPlayController::hudOutline(0));
  EXPECT_EQ(s()->bullets.size(), 50u);
}

TEST_F(StageTest, CertainCriticalHitWithoutAura) {
  play();
  plainAttack(100);
  const int64_t before = mon()->MonsterHP;
  hit();
  EXPECT_EQ(before - mon()->MonsterHP, 700 + 70);
  EXPECT_EQ(mon()->c, 1);
  ASSERT_EQ(shownNumbers().size(), 1u);
  EXPECT_EQ(shownNumbers()[0]->outlineColor, CsPlayController::hudOutline(1));
}

TEST_F(StageTest, RegenerationEveryThreeSecondsShowsOnlyWhatItRegains) {
  play();
  manager().UserMonster.r.assign(1001, {1000, 10});
  s()->SetupMonster();
  // no automatic shot in between: the fight goes on without input
  s()->isloading = false;
  EXPECT_EQ(mon()->healingHP, 150);
  mon()->MonsterHP = 500;
  seconds(2.9f);
  EXPECT_EQ(mon()->MonsterHP, 500);
  seconds(0.2f);
  EXPECT_EQ(mon()->MonsterHP, 650);
  EXPECT_TRUE(active("healText"));
  EXPECT_EQ(text("healText", false), "+ 150");
  EXPECT_FLOAT_EQ(mon()->slider->value, 0.65f);
  // an overshoot shows the missing part only
  mon()->MonsterHP = 950;
  seconds(3.1f);
  EXPECT_EQ(mon()->MonsterHP, 1000);
  EXPECT_EQ(text("healText", false), "+ 50");
  // at full health no number rises; every text is back in its pool
  seconds(1);
  EXPECT_FALSE(active("healText"));
  seconds(3);
  EXPECT_FALSE(active("healText"));
  EXPECT_EQ(mon()->HpText.size(), 3u);
  EXPECT_TRUE(mon()->HpMove.empty());
}

// The monster regains its health on the frame its 3 s are full, not a frame later:
// frame steps whose sums are exact, so the frame that ends 3.0 s is known.
TEST_F(StageTest, RegenerationComesOnTheFrameThreeSecondsAreFull) {
  const struct {
    float dt;
    int frames;
  } cases[] = {{1.0f / 64.0f, 192}, {0.125f, 24}, {0.25f, 12}, {0.5f, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    play();
    manager().UserMonster.r.assign(1001, {1000, 10});
    s()->SetupMonster();
    s()->isloading = false;
    mon()->MonsterHP = 500;
    for (int i = 1; i < c.frames; ++i) host->frame(c.dt);
    ASSERT_EQ(mon()->MonsterHP, 500);
    host->frame(c.dt);
    EXPECT_EQ(mon()->MonsterHP, 650);
    EXPECT_EQ(mon()->healingTime, 0.0f);
  }
}

TEST_F(StageTest, KillPaysLeatherWithThePetBonusSavesAndBringsTheNextStage) {
  play([](userInfo& u) {
    u._stageCount = 41;
    u._pat3 = 1;
    u.skin = 5;
  });
  manager().UserPat.r = {{0, 0, 0, 1, 1}, {0, 0, 50, 1, 1}};
  manager().UserMonster.r.assign(1001, {1000, 3});
  s()->SetupMonster();
  kill();
  EXPECT_EQ(rec()._stageCount, 42);
  // 3 + R(1.5)
  EXPECT_EQ(rec().skin, 5 + 5);
  EXPECT_EQ(stored()._stageCount, 42);
  EXPECT_EQ(stored().skin, 10);
  EXPECT_EQ(mon()->MonsterHP, 1000);
  EXPECT_FLOAT_EQ(mon()->slider->value, 1.0f);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back().first, services().settings.leaderboardStage);
  EXPECT_EQ(reports().back().second, 42);
}

// An ordinary kill bursts over the body that fell, briefly; a hit that kills nothing
// shows no burst.
TEST_F(StageTest, AnOrdinaryKillBurstsOverTheFallenMonster) {
  play([](userInfo& u) { u._stageCount = 5; });
  manager().UserMonster.r.assign(1001, {1000, 3});
  s()->SetupMonster();
  ASSERT_FALSE(mon()->killBursts.empty());
  auto shown = [&] {
    int n = 0;
    for (auto& b : mon()->killBursts) n += b->activeSelf() ? 1 : 0;
    return n;
  };
  mon()->MonsterHP = 1000000;
  hit();
  EXPECT_EQ(shown(), 0);
  kill();
  EXPECT_EQ(shown(), static_cast<int>(mon()->killBursts.size()));
  for (auto& b : mon()->killBursts) {
    const eng::Vec3 p = b->localPosition;
    const eng::Vec3 c = mon()->BoxPos[0], h = mon()->BoxSize[0];
    EXPECT_LE(std::fabs(p.x - c.x), h.x * 0.5f);
    EXPECT_LE(std::fabs(p.y - c.y), h.y * 0.5f);
  }
  seconds(0.5f);
  EXPECT_EQ(shown(), 0) << "the burst is short";
}

TEST_F(StageTest, TheHundredthStageGrantsItsRelicOnceAndTheNextGroupFollows) {
  play([](userInfo& u) { u._stageCount = 99; });
  plainAttack(0);
  kill();
  EXPECT_EQ(rec().Relic, 1);
  EXPECT_EQ(rec()._stageCount, 100);
  EXPECT_EQ(mon()->spr->sprite, mon()->MonsterSpr[1]);
  EXPECT_FLOAT_EQ(mon()->box->size.x, mon()->BoxSize[1].x);
  EXPECT_FLOAT_EQ(mon()->slider->gameObject()->localPosition.y, mon()->MonsterVetor[1].y);
  // the next hit already carries relic 1's power
  const int64_t before = mon()->MonsterHP;
  hit();
  EXPECT_EQ(before - mon()->MonsterHP, (100 + 10) * 7);

  // again after a rebirth: nothing new
  rec()._stageCount = 99;
  kill();
  EXPECT_EQ(rec().Relic, 1);
}

TEST_F(StageTest, AShakeWithNoStrengthCannotLockTheFinalDeath) {
  play([](userInfo& u) { u._stageCount = 1000; });
  mon()->shake_default = 0.0f;
  kill();
  seconds(5.1f);
  EXPECT_TRUE(active("endingcredit"));
}

}  // namespace
