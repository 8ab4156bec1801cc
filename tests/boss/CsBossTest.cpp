// A boss's hits and damage, critical hits by chance and aura, hits after the fight,
// the hit shake, and the death chain that ends in the clear panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"
#include "core/Manager.h"
#include "engine/Ui.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "tests/support/BossFixture.h"

namespace {

// Fires projectiles at the boss and follows the results from hit points, number and spark to the
// end of the fight and the death chain. Tests that need exact damage overwrite row 0 of
// UserReinforce and clear the user's bonuses and achievements after entering, so the expected
// numbers do not depend on the loaded data. Many also set the controller's autoTime far below
// zero, which keeps its own shots from adding hits. After a kill the controller stops the fight at
// once, but the win is recorded only when the chain ends.
TEST_F(BossDungeonTest, AHitCostsHitPointsShowsItsNumberAndSparkAndStopsTheProjectile) {
  enterBoss();
  frames(1);
  manager().UserReinforce.r[0] = {100, 0, 10.0f, 0.0f, 0, 0};
  user()._inc = user()._pro = user()._per = 0;
  user().achievements = {};
  user().achievements[0] = user().achievements[4] = user().achievements[9] = 1;
  CsBossManager* c = ctl();
  c->autoTime = -1000;
  const int64_t hp = boss()->planetHP;
  const size_t texts = c->hud_texts.size();
  const size_t sparks = c->effects.size();
  eng::GameObject* b = shootAtBoss();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(boss()->planetHP, hp - 910) << "(100 + 30) x 7";
  EXPECT_EQ(boss()->c, 0);
  // A hit takes one entry out of each list, so both are one shorter while the number and the spark
  // are on screen.
  EXPECT_EQ(c->hud_texts.size(), texts - 1);
  EXPECT_EQ(c->effects.size(), sparks - 1);
  EXPECT_FALSE(b->activeSelf()) << "projectiles never pass through a boss";
  EXPECT_NEAR(boss()->slider->value, static_cast<float>(hp - 910) / static_cast<float>(hp), 1e-6f);
}

TEST_F(BossDungeonTest, CriticalHitsFollowTheChanceAndTheAura) {
  enterBoss();
  frames(1);
  manager().UserReinforce.r[0] = {100, 0, 10.0f, 100.0f, 0, 0};
  user()._inc = user()._pro = user()._per = 0;
  user().achievements = {};
  user().achievements[1] = user().achievements[2] = user().achievements[3] = 1;
  user().putAura = 0;
  // The 240 shots below take at most 20 x 1001 + 200 x 7007 + 20 x 910 = 1,439,620, so the boss
  // cannot die midway and stop the damage.
  boss()->planetHP = INT64_MAX / 2;
  ctl()->autoTime = -1000;  // only the shots of this test
  EXPECT_EQ(boss()->inc_d(), 910);
  for (int i = 0; i < 20; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    // A critical hit adds a tenth here: 910 + 91 = 1001.
    EXPECT_EQ(hp - boss()->planetHP, 1001);
    EXPECT_EQ(boss()->c, 1);
  }
  user().putAura = 5;
  int raised = 0;
  for (int i = 0; i < 200; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    const int64_t d = hp - boss()->planetHP;
    ASSERT_TRUE(d == 1001 || d == 7007) << d;
    // c tells how the last hit was made: 0 plain, 1 critical, 2 critical and raised by the aura,
    // which is 1001 x 7 = 7007.
    EXPECT_EQ(boss()->c, d == 7007 ? 2 : 1);
    raised += d == 7007 ? 1 : 0;
  }
  // The raise is a matter of chance, so the count is only bounded: 26 to 74 of 200 passes, which
  // is centred on one in four.
  EXPECT_GT(raised, 25);
  EXPECT_LT(raised, 75);
  // The aura is still on, yet damage returns to 910: it raises critical hits only.
  manager().UserReinforce.r[0].percent = 0;
  for (int i = 0; i < 20; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    EXPECT_EQ(hp - boss()->planetHP, 910);
  }
}

TEST_F(BossDungeonTest, HitsAfterTheFightEndedChangeNothing) {
  CsBossManager* c = enterBoss();
  // Less than one frame of 1/60 s, so the next frame ends the fight by timeout with the boss still
  // alive.
  c->BossTime = 0.01f;
  frames(1);
  ASSERT_FALSE(c->playing);
  const int64_t hp = boss()->planetHP;
  const size_t texts = c->hud_texts.size();
  eng::GameObject* b = shootAtBoss();
  EXPECT_EQ(boss()->planetHP, hp);
  EXPECT_EQ(c->hud_texts.size(), texts);
  EXPECT_TRUE(b->activeSelf()) << "it flies on";
}

// A hit that takes the boss to exactly 0 hit points wins the fight, as one that goes
// below does; a single point left keeps it going.
TEST_F(BossDungeonTest, AHitLandingOnExactlyZeroHitPointsWins) {
  const struct {
    int64_t hp;
    bool won;
  } cases[] = {{909, true}, {910, true}, {911, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    enterBoss();
    frames(1);
    manager().UserReinforce.r[0] = {100, 0, 10.0f, 0.0f, 0, 0};
    user()._inc = user()._pro = user()._per = 0;
    user().achievements = {};
    user().achievements[0] = user().achievements[4] = user().achievements[9] = 1;
    ctl()->autoTime = -1000;
    ASSERT_EQ(boss()->inc_d(), 910);
    boss()->planetHP = c.hp;
    shootAtBoss();
    EXPECT_EQ(boss()->planetHP, c.hp - 910);
    EXPECT_EQ(ctl()->playing, !c.won);
    EXPECT_EQ(active("bossExplosion"), c.won);
  }
}

TEST_F(BossDungeonTest, TwoHitsRestartTheShakeAndTheBossSettlesBack) {
  enterBoss();
  frames(1);
  CsBoss* bo = boss();
  ctl()->autoTime = -1000;
  shootAtBoss();
  // The shake has already decayed by the time the shot returns.
  EXPECT_LT(bo->shake_intensity, bo->shake_default);
  shootAtBoss();
  // Had the second hit not restarted the shake, the decay of both shots would add up and take the
  // value below this bound.
  EXPECT_GT(bo->shake_intensity, bo->shake_default - 3 * bo->shake_decay);
  seconds(3.0f);
  const eng::Vec3 rest = bo->boss->localPosition;
  // Compared exactly: the boss must be put back at its origin, as a small leftover offset would
  // add up over many hits.
  EXPECT_EQ(rest.x, 0.0f);
  EXPECT_EQ(rest.y, 0.0f);
}

TEST_F(BossDungeonTest, TheKillingHitEndsTheFightThenTheBossExplodesSinksAndTheClearPanelShows) {
  // Starting from 0 shows that the 60 read at the end was set by the win.
  CsBossManager* c = enterBoss([](userInfo& u) { u.bossTime = 0; });
  frames(1);
  CsBoss* bo = boss();
  bo->planetHP = 10;
  const size_t texts = c->hud_texts.size();
  eng::GameObject* b = shootAtBoss();
  EXPECT_FALSE(c->playing);
  EXPECT_EQ(c->hud_texts.size(), texts - 1) << "the killing hit still shows its number";
  EXPECT_FALSE(b->activeSelf());
  EXPECT_LE(bo->slider->value, 0.0f);
  EXPECT_TRUE(active("bossExplosion"));
  // The win is not counted yet, although the fight is already over.
  EXPECT_EQ(user().bossCount, 0);
  // the explosion ends: the marker shows, home is shut and the sink begins
  seconds(0.8f);
  EXPECT_FALSE(active("bossExplosion"));
  EXPECT_TRUE(active("topBoss[0]"));
  EXPECT_FALSE(c->homebutton->interactable);
  EXPECT_TRUE(bo->effectform->activeSelf());
  EXPECT_GT(bo->runningCoroutines(), 0) << "the death chain runs";
  const float y0 = bo->gameObject()->worldPosition().y;
  seconds(2.5f);
  EXPECT_LT(bo->gameObject()->worldPosition().y, y0);
  EXPECT_TRUE(bo->end);
  EXPECT_FALSE(active("CelarPanel"));
  EXPECT_EQ(user().bossCount, 0) << "a fight left now counts as not won";
  // 0.8 + 2.5 + 2.7 = 6 s after the hit, the sink is over: the boss is switched off, end is
  // cleared and no coroutine is left behind.
  seconds(2.7f);
  EXPECT_FALSE(bo->gameObject()->activeSelf());
  EXPECT_FALSE(bo->end);
  EXPECT_EQ(bo->runningCoroutines(), 0);
  EXPECT_TRUE(active("CelarPanel"));
  EXPECT_EQ(c->p->sprite, c->pSprites[0]);
  EXPECT_EQ(c->b->sprite, c->bSprites[0]);
  auto* rt = c->b->gameObject()->getComponent<eng::RectTransform>();
  EXPECT_EQ(rt->size.x, static_cast<float>(c->bSprites[0]->width));
  EXPECT_EQ(user().bossCount, 1);
  EXPECT_EQ(user().bossTime, 60.0f);
  // The expected flag is worked out from the loaded threshold, so changing that data does not
  // break the test.
  EXPECT_EQ(user().achievements[1], 1 >= manager().achievements[1] ? 1 : 0);
  auto* fake = dynamic_cast<plat::FakeGamesService*>(&host->games());
  ASSERT_NE(fake, nullptr);
  // back() on an empty list is undefined, so this check has to stop the test first.
  ASSERT_FALSE(fake->reports().empty());
  EXPECT_EQ(fake->reports().back().second, 1);
  EXPECT_FALSE(c->homebutton->interactable) << "only a panel button leaves now";
  find("clearButton")->getComponent<eng::Button>()->click();
  seconds(0.3f);
  EXPECT_EQ(world().sceneName(), "Game");
}


// The sink keeps its five seconds, and its bursts never pause: at every moment of it
// some burst of the death chain is on screen.
TEST_F(BossDungeonTest, TheSinkingBossBurstsAllTheWayDown) {
  enterBoss([](userInfo& u) { u.bossTime = 0; });
  frames(1);
  CsBoss* bo = boss();
  bo->planetHP = 10;
  shootAtBoss();
  seconds(0.8f);
  ASSERT_TRUE(bo->effectform->activeSelf());
  int quiet = 0, frames5s = 0;
  // The limit of 400 frames, about 6.7 s, ends the loop even if the boss is never switched off.
  while (bo->gameObject()->activeSelf() && frames5s < 400) {
    int shown = 0;
    for (eng::GameObject* e : bo->effectform->children()) shown += e->activeSelf() ? 1 : 0;
    quiet += shown == 0 ? 1 : 0;
    frames(1);
    ++frames5s;
  }
  // The sink starts about 0.55 s after the kill and 0.8 s have already run, which leaves 4.75 s,
  // or 285 frames, give or take 18.
  EXPECT_NEAR(frames5s / 60.0f, 5.0f - 0.8f + 0.55f, 0.3f) << "the sink lasts its 5 s";
  EXPECT_EQ(quiet, 0) << "frames of the sink without a burst";
  EXPECT_GE(bo->effectform->children().size(), 12u);
}

// A hit with negative damage (a row set in code: files are range-checked) on a boss
// at the largest hit points: the guard itself must not overflow, and the boss lives.
TEST_F(BossDungeonTest, NegativeDamageAtTheLargestHitPointsLeavesTheBossAlive) {
  enterBoss();
  frames(1);
  manager().UserReinforce.r[0] = {-100, 0, 10.0f, 0.0f, 0, 0};
  user()._inc = user()._pro = user()._per = 0;
  user().achievements = {};
  ctl()->autoTime = -1000;
  // Taking off a negative amount adds to the hit points, and from this value any addition
  // overflows a signed integer.
  boss()->planetHP = std::numeric_limits<int64_t>::max();
  shootAtBoss();
  EXPECT_EQ(boss()->planetHP, std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(ctl()->playing);
}
}  // namespace
