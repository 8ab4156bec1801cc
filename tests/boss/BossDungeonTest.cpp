// The boss dungeon run headless: the boss picked by the record, the time bar and the
// timeout, hold fire, hits and their damage, the death chain, the clear sequence,
// leaving with and without the scene-change step, and records that name no boss.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/AdMobManager.h"
#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"
#include "combat/CsBullet.h"
#include "core/Manager.h"
#include "engine/Physics.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "tests/support/GameFixture.h"

namespace {

// Each test enters the Boss scene with a record it has adjusted, moves the world on by frames or
// seconds, and compares the scene's objects, the record and the hit points with what the fight
// should have left. The helpers look the manager up in the current world on every call, so
// enterBoss has to run before ctl, boss, activeBosses or shootAtBoss is used. Tests that need
// exact damage overwrite the first reinforcement row and the achievement flags after entering, and
// push autoTime far down so that only their own shots land.
class BossDungeonTest : public GameFixture {
 protected:
  CsBossManager* enterBoss(const std::function<void(userInfo&)>& prepare = {}) {
    enterScene("Boss", [&](userInfo& u) {
      // Set before prepare runs, so a test's own changes to the record come last and win.
      u.tutorial = 4;
      if (prepare) prepare(u);
    });
    return ctl();
  }
  CsBossManager* ctl() { return world().findComponent<CsBossManager>(); }
  CsBoss* boss() { return ctl()->csBoss.get(); }
  int activeBosses() {
    int n = 0;
    // The conditional covers the whole `b && b->activeSelf()` test, so an empty entry counts as
    // zero and is never dereferenced.
    for (auto& b : ctl()->BossList) n += b && b->activeSelf() ? 1 : 0;
    return n;
  }
  // One projectile from the pool, dropped onto the boss; it meets it on the next
  // physics step (not every frame has one). Returns the projectile.
  eng::GameObject* shootAtBoss() {
    CsBossManager* c = ctl();
    eng::GameObject* b = c->launchBullet(boss()->gameObject()->worldPosition(), 0);
    const uint64_t steps = stepsSeen();
    // Stops at the first frame that ran a physics step, so the hit is seen right after it lands;
    // the limit of four frames keeps a world whose clock stands still from looping forever.
    for (int i = 0; i < 4 && stepsSeen() == steps; ++i) frames(1);
    return b;
  }
  // Physics steps run so far, from the world's fixed clock.
  uint64_t stepsSeen() const { return static_cast<uint64_t>(host->world().time() / 0.02 + 1e-6); }
  userInfo& user() { return manager().user; }
};

TEST_F(BossDungeonTest, TheFirstBossComesWithRowZerosHitPointsAndNoMarker) {
  CsBossManager* c = enterBoss();
  ASSERT_NE(c, nullptr);
  frames(1);
  EXPECT_EQ(activeBosses(), 1);
  EXPECT_TRUE(active("BossList[0]"));
  ASSERT_NE(boss(), nullptr);
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[0].hp);
  EXPECT_EQ(boss()->defaultHP, manager().UserBoss.r[0].hp);
  // No marker may show for a new record, because markers stand for bosses already beaten.
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(active("topBoss[" + std::to_string(i) + "]")) << i;
  EXPECT_EQ(c->topBoss.size(), 30u);
  EXPECT_EQ(c->bullets.size(), 50u);
  EXPECT_EQ(c->effects.size(), 50u);
  EXPECT_TRUE(active("buffMarks[0]") && active("buffMarks[1]") && active("buffMarks[2]"));
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[1]);
  EXPECT_EQ(AdMobManager::live()->BM.get(), c);
  EXPECT_EQ(user().NowStage, "Game") << "the dungeon never becomes the launch scene";
}

TEST_F(BossDungeonTest, FiveBeatenShowTheirMarkersAndTheSixthBossFights) {
  enterBoss([](userInfo& u) { u.bossCount = 5; });
  // The count is also the index of the next boss: with 5 beaten, markers 0 to 4 show and entry 5
  // fights with the hit points of row 5.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(active("topBoss[" + std::to_string(i) + "]"), i < 5) << i;
  EXPECT_TRUE(active("BossList[5]"));
  EXPECT_EQ(activeBosses(), 1);
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[5].hp);
}

TEST_F(BossDungeonTest, AShortBossTableLendsItsLastRow) {
  frames(1);
  // Shortened before the scene is entered, so the dungeon has three rows to choose from when it
  // sets up the fight. Count 10 still shows boss 10, but its hit points come from row 2, the last
  // one left.
  manager().UserBoss.r.resize(3);
  enterBoss([](userInfo& u) { u.bossCount = 10; });
  EXPECT_TRUE(active("BossList[10]"));
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[2].hp);
}

TEST_F(BossDungeonTest, RecordsThatNameNoBossShowASoundDungeon) {
  // The bosses have indexes 0 to 29, so 30 is the first count past the end, and the last value is
  // the largest an int32_t holds, where adding one would overflow.
  const int32_t counts[] = {30, 31, 2147483647};
  for (int32_t count : counts) {
    enterBoss([count](userInfo& u) { u.bossCount = count; });
    seconds(1.0f);
    CsBossManager* c = ctl();
    EXPECT_EQ(activeBosses(), 0) << count;
    EXPECT_FALSE(c->playing);
    EXPECT_TRUE(active("allClearPanel"));
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(active("topBoss[" + std::to_string(i) + "]"));
    const int64_t touches = user().cTouch;
    find("fireButton")->getComponent<eng::Button>()->press();
    EXPECT_EQ(user().cTouch, touches) << "no fight, no fire";
    // Leaving through the panel brings the field back, so the next count enters the dungeon
    // afresh.
    find("allClearButton")->getComponent<eng::Button>()->click();
    seconds(0.2f);
    EXPECT_EQ(world().sceneName(), "Game") << count;
  }
}

TEST_F(BossDungeonTest, ACountBelowZeroFightsTheFirstBossAndIsPutRightByTheWin) {
  enterBoss([](userInfo& u) { u.bossCount = -4; });
  EXPECT_TRUE(active("BossList[0]"));
  boss()->planetHP = 1;
  shootAtBoss();
  // Long enough for the whole death chain, which takes about six seconds before the win is written
  // to the record.
  seconds(7.0f);
  EXPECT_TRUE(active("CelarPanel"));
  // The win does not simply add one to the stored value: -4 would become -3, while the record must
  // end at 1, the first boss beaten.
  EXPECT_EQ(user().bossCount, 1);
}

TEST_F(BossDungeonTest, TheTimeBarEmptiesInThirtySecondsThenTheFightFailsAndTheLockStandsStill) {
  CsBossManager* c = enterBoss();
  boss()->planetHP = INT64_MAX;  // no auto shot may end this fight
  seconds(15.0f);
  // Half of the thirty seconds has gone, so the bar stands at 0.5.
  EXPECT_NEAR(c->sliderTime->value, 0.5f, 0.01f);
  EXPECT_FALSE(active("failPanel"));
  seconds(14.9f);
  // At 29.9 s the fight is still on; the next 0.2 s carries it past 30 s, which pins the timeout
  // between the two checks.
  EXPECT_TRUE(c->playing);
  seconds(0.2f);
  EXPECT_FALSE(c->playing);
  EXPECT_TRUE(active("failPanel"));
  EXPECT_LE(c->sliderTime->value, 0.0f);
  EXPECT_EQ(user().bossTime, 60.0f);
  // Looks into the stored text as well, since the lock has to be saved and not just set in memory.
  EXPECT_NE(host->store().getString("json")->find("\"bossTime\":60"), std::string::npos);
  seconds(3.0f);
  EXPECT_EQ(user().bossTime, 60.0f) << "after the fight no timer counts here";
  EXPECT_TRUE(active("BossList[0]")) << "the boss stays where it is";
  const int64_t touches = user().cTouch;
  find("fireButton")->getComponent<eng::Button>()->press();
  EXPECT_EQ(user().cTouch, touches);
  EXPECT_FALSE(c->press);
}

TEST_F(BossDungeonTest, HoldingFireShootsEveryThirdFrameAndReleaseOrPauseStopsIt) {
  CsBossManager* c = enterBoss();
  auto* fire = find("fireButton")->getComponent<eng::Button>();
  const int64_t touches = user().cTouch;
  auto shotsIn = [&](int n) {
    int shots = 0;
    for (int i = 0; i < n; ++i) {
      const float before = c->pressTime;
      frames(1);
      // A shot shows as the hold timer dropping back during a frame. The second condition also
      // counts a held frame that ends at exactly zero when the timer was zero before, where no
      // drop can be seen.
      if (c->pressTime < before || (c->press && c->pressTime == 0.0f)) ++shots;
    }
    return shots;
  };
  fire->press();
  EXPECT_EQ(user().cTouch, touches + 1);
  EXPECT_TRUE(c->press);
  // One shot in three frames gives 60 / 3 = 20.
  EXPECT_EQ(shotsIn(60), 20);
  fire->release(true);
  EXPECT_FALSE(c->press);
  EXPECT_EQ(shotsIn(60), 0);
  fire->press();
  // Pausing has to drop the hold for good: after the resume the button counts as released and no
  // shot follows until it is pressed again.
  world().setPaused(true);
  world().setPaused(false);
  EXPECT_FALSE(c->press);
  EXPECT_EQ(shotsIn(30), 0);
}

TEST_F(BossDungeonTest, AHitCostsHitPointsShowsItsNumberAndSparkAndStopsTheProjectile) {
  enterBoss();
  frames(1);
  // With the row, the three counters and the flags all fixed, the damage is a known number; the
  // fourth value, the critical chance, is zero so that no hit is raised.
  manager().UserReinforce.r[0] = {100, 0, 10.0f, 0.0f, 0, 0};
  user()._inc = user()._pro = user()._per = 0;
  user().achievements = {};
  user().achievements[0] = user().achievements[4] = user().achievements[9] = 1;
  CsBossManager* c = ctl();
  // Far below zero, so no automatic shot comes due during the test and adds a second hit.
  c->autoTime = -1000;
  const int64_t hp = boss()->planetHP;
  const size_t texts = c->hud_texts.size();
  const size_t sparks = c->effects.size();
  eng::GameObject* b = shootAtBoss();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(boss()->planetHP, hp - 910) << "(100 + 30) x 7";
  EXPECT_EQ(boss()->c, 0);
  // The number and the spark are taken out of their pools, so one hit leaves each pool one
  // shorter.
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
  // Too large for this test to use up: even if all 200 aura shots were raised, they would take
  // only 200 x 7007 = 1,401,400.
  boss()->planetHP = INT64_MAX / 2;
  ctl()->autoTime = -1000;  // only the shots of this test
  EXPECT_EQ(boss()->inc_d(), 910);
  for (int i = 0; i < 20; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    // A critical hit is the plain 910 raised by a tenth: 910 + 91 = 1001.
    EXPECT_EQ(hp - boss()->planetHP, 1001);
    EXPECT_EQ(boss()->c, 1);
  }
  user().putAura = 5;
  int raised = 0;
  for (int i = 0; i < 200; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    const int64_t d = hp - boss()->planetHP;
    // With this aura a critical hit may be raised seven times more, 1001 x 7 = 7007; `c` tells the
    // kinds apart, 0 for plain, 1 for critical and 2 for raised.
    ASSERT_TRUE(d == 1001 || d == 7007) << d;
    EXPECT_EQ(boss()->c, d == 7007 ? 2 : 1);
    raised += d == 7007 ? 1 : 0;
  }
  // Which hits are raised is left to chance, so the bounds are wide: between an eighth and three
  // eighths of the 200 shots.
  EXPECT_GT(raised, 25);
  EXPECT_LT(raised, 75);
  // The aura is still on here, so a steady 910 shows that it raises critical hits only and not
  // plain ones.
  manager().UserReinforce.r[0].percent = 0;
  for (int i = 0; i < 20; ++i) {
    const int64_t hp = boss()->planetHP;
    shootAtBoss();
    EXPECT_EQ(hp - boss()->planetHP, 910);
  }
}

TEST_F(BossDungeonTest, HitsAfterTheFightEndedChangeNothing) {
  CsBossManager* c = enterBoss();
  // Less than one frame of fight time is left, so the next frame ends the fight by timeout and the
  // boss keeps its hit points.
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

TEST_F(BossDungeonTest, TwoHitsRestartTheShakeAndTheBossSettlesBack) {
  enterBoss();
  frames(1);
  CsBoss* bo = boss();
  ctl()->autoTime = -1000;
  shootAtBoss();
  EXPECT_LT(bo->shake_intensity, bo->shake_default);
  shootAtBoss();
  // Within three decay steps of the full value, which means the second hit set the shake back to
  // its start instead of letting the first one run down further.
  EXPECT_GT(bo->shake_intensity, bo->shake_default - 3 * bo->shake_decay);
  seconds(3.0f);
  const eng::Vec3 rest = bo->boss->localPosition;
  // Compared exactly, because the boss must return to its resting place and not stop at the last
  // shaken offset.
  EXPECT_EQ(rest.x, 0.0f);
  EXPECT_EQ(rest.y, 0.0f);
}

TEST_F(BossDungeonTest, TheKillingHitEndsTheFightThenTheBossExplodesSinksAndTheClearPanelShows) {
  // Starts the lock at zero, so the 60 found at the end can only have been set during the fight's
  // end.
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
  // The win is not counted with the killing hit; the count rises only when the death chain has
  // finished, about six seconds later.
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
  // The expected flag is worked out from the threshold table: one win earns it if the threshold is
  // 1 or less, and a threshold of 5, say, would leave it at 0.
  EXPECT_EQ(user().achievements[1], 1 >= manager().achievements[1] ? 1 : 0);
  auto* fake = dynamic_cast<plat::FakeGamesService*>(&host->games());
  ASSERT_NE(fake, nullptr);
  ASSERT_FALSE(fake->reports().empty());
  EXPECT_EQ(fake->reports().back().second, 1);
  EXPECT_FALSE(c->homebutton->interactable) << "only a panel button leaves now";
  find("clearButton")->getComponent<eng::Button>()->click();
  seconds(0.3f);
  EXPECT_EQ(world().sceneName(), "Game");
}

TEST_F(BossDungeonTest, LeavingWhenTheSceneChangeStepIsDueSetsItsLockBeforeTheFieldStarts) {
  enterBoss([](userInfo& u) { u.adTime = 0; });
  find("homebutton")->getComponent<eng::Button>()->click();
  EXPECT_TRUE(active("loading"));
  // Read before another frame runs, so the click itself must have set the lock; set any later, the
  // field could start with the step still due.
  EXPECT_EQ(user().adTime, 60.0f);
  seconds(0.2f);
  EXPECT_EQ(world().sceneName(), "Game");
}

TEST_F(BossDungeonTest, LeavingWhileTheStepIsNotDueLeavesItsTimerAlone) {
  enterBoss([](userInfo& u) { u.adTime = 20; });
  seconds(1.0f);
  const float left = user().adTime;
  EXPECT_LT(left, 20.0f) << "the fight counts the timers";
  find("homebutton")->getComponent<eng::Button>()->click();
  // Exact equality holds because no frame passes between reading the timer and the click; only a
  // write by the leaving code could change it.
  EXPECT_EQ(user().adTime, left);
  seconds(0.2f);
  EXPECT_EQ(world().sceneName(), "Game");
}

TEST_F(BossDungeonTest, TheBridgeNeverReachesTheDungeonOnceItHasEnded) {
  enterBoss([](userInfo& u) { u.adTime = 5; });
  AdMobManager* bridge = AdMobManager::live();
  EXPECT_TRUE(bridge->BM);
  world().loadScene("Stage");
  frames(1);
  // The bridge outlives the scene, so its reference has to read as empty once the dungeon's
  // manager is gone.
  EXPECT_FALSE(bridge->BM);
  // Completing now finds no dungeon to act on; the half second after it gives a wrongly started
  // scene change time to show.
  bridge->complete();
  seconds(0.5f);
  EXPECT_EQ(world().sceneName(), "Stage") << "no return to the field was started";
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
  boss()->planetHP = std::numeric_limits<int64_t>::max();
  shootAtBoss();
  // Subtracting a negative number from the largest int64_t would overflow, which is undefined for
  // signed integers; the unchanged value shows that the hit neither wrapped the hit points nor
  // added to them.
  EXPECT_EQ(boss()->planetHP, std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(ctl()->playing);
}

}  // namespace
