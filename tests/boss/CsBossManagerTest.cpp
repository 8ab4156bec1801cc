// The boss dungeon run headless: the boss picked by the record, the time bar and the
// timeout, hold fire, leaving with and without the scene-change step, and records
// that name no boss.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdMobManager.h"
#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"
#include "core/Manager.h"
#include "tests/support/BossFixture.h"

namespace {

// Runs the boss scene headless through the BossDungeonTest fixture. Each test enters with
// enterBoss, whose optional callback edits the user record that picks the boss, then steps the
// world by frames or seconds and checks the controller, the boss and scene objects looked up by
// name. Buttons are driven through their components, so a press takes the same path as in play.
// Leaving is judged by the scene name after a short wait, since the change is not finished when
// the click returns.
TEST_F(BossDungeonTest, TheFirstBossComesWithRowZerosHitPointsAndNoMarker) {
  CsBossManager* c = enterBoss();
  ASSERT_NE(c, nullptr);
  frames(1);
  EXPECT_EQ(activeBosses(), 1);
  EXPECT_TRUE(active("BossList[0]"));
  ASSERT_NE(boss(), nullptr);
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[0].hp);
  EXPECT_EQ(boss()->defaultHP, manager().UserBoss.r[0].hp);
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(active("topBoss[" + std::to_string(i) + "]")) << i;
  EXPECT_EQ(c->topBoss.size(), 30u);
  EXPECT_EQ(c->bullets.size(), 50u);
  EXPECT_EQ(c->effects.size(), 50u);
  EXPECT_TRUE(active("buffMarks[0]") && active("buffMarks[1]") && active("buffMarks[2]"));
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[1]);
  EXPECT_EQ(AdMobManager::live()->BM.get(), c);
  EXPECT_EQ(user().NowStage, "Game") << "the dungeon never becomes the launch scene";
}

// bossCount serves twice: as the number of beaten markers and as the zero-based index of the next
// boss. With 5, markers 0 to 4 show and BossList[5] fights with row 5's hit points.
TEST_F(BossDungeonTest, FiveBeatenShowTheirMarkersAndTheSixthBossFights) {
  enterBoss([](userInfo& u) { u.bossCount = 5; });
  for (int i = 0; i < 30; ++i) EXPECT_EQ(active("topBoss[" + std::to_string(i) + "]"), i < 5) << i;
  EXPECT_TRUE(active("BossList[5]"));
  EXPECT_EQ(activeBosses(), 1);
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[5].hp);
}

TEST_F(BossDungeonTest, AShortBossTableLendsItsLastRow) {
  frames(1);
  // The cut must come before enterBoss, which sets up the hit points. Index 10 then lies past the
  // three rows, so row 2 supplies the hit points while the scene object is still BossList[10].
  manager().UserBoss.r.resize(3);
  enterBoss([](userInfo& u) { u.bossCount = 10; });
  EXPECT_TRUE(active("BossList[10]"));
  EXPECT_EQ(boss()->planetHP, manager().UserBoss.r[2].hp);
}

TEST_F(BossDungeonTest, RecordsThatNameNoBossShowASoundDungeon) {
  // 30 is the first count past the last marker, index 29; 2147483647 is the largest int32_t, where
  // any step upwards would overflow.
  const int32_t counts[] = {30, 31, 2147483647};
  for (int32_t count : counts) {
    enterBoss([count](userInfo& u) { u.bossCount = count; });
    seconds(1.0f);
    CsBossManager* c = ctl();
    EXPECT_EQ(activeBosses(), 0) << count;
    EXPECT_FALSE(c->playing);
    EXPECT_TRUE(active("allClearPanel"));
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(active("topBoss[" + std::to_string(i) + "]"));
    // A press during a fight raises cTouch by one, so an unchanged count shows that this press was
    // ignored.
    const int64_t touches = user().cTouch;
    find("fireButton")->getComponent<eng::Button>()->press();
    EXPECT_EQ(user().cTouch, touches) << "no fight, no fire";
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
  // Long enough for the whole death chain, because the count is only stored when the clear panel
  // comes. The win stores 1, not -4 + 1 = -3.
  seconds(7.0f);
  EXPECT_TRUE(active("CelarPanel"));
  EXPECT_EQ(user().bossCount, 1);
}

TEST_F(BossDungeonTest, TheTimeBarEmptiesInThirtySecondsThenTheFightFailsAndTheLockStandsStill) {
  CsBossManager* c = enterBoss();
  boss()->planetHP = INT64_MAX;  // no auto shot may end this fight
  seconds(15.0f);
  EXPECT_NEAR(c->sliderTime->value, 0.5f, 0.01f);
  EXPECT_FALSE(active("failPanel"));
  // 15 + 14.9 = 29.9 s is still inside the fight; the next 0.2 s crosses the 30 s limit.
  seconds(14.9f);
  EXPECT_TRUE(c->playing);
  seconds(0.2f);
  EXPECT_FALSE(c->playing);
  EXPECT_TRUE(active("failPanel"));
  EXPECT_LE(c->sliderTime->value, 0.0f);
  EXPECT_EQ(user().bossTime, 60.0f);
  // The lock must be in the stored record as well as in memory.
  EXPECT_NE(host->store().getString("json")->find("\"bossTime\":60"), std::string::npos);
  seconds(3.0f);
  EXPECT_EQ(user().bossTime, 60.0f) << "after the fight no timer counts here";
  EXPECT_TRUE(active("BossList[0]")) << "the boss stays where it is";
  const int64_t touches = user().cTouch;
  find("fireButton")->getComponent<eng::Button>()->press();
  EXPECT_EQ(user().cTouch, touches);
  EXPECT_FALSE(c->press);
}

// The fight fails on the frame its time comes to exactly 0, not a frame later, at any
// frame rate; the frame before, it still runs.
TEST_F(BossDungeonTest, TheFightEndsOnTheFrameItsTimeIsExactlyZero) {
  const struct {
    float dt;
    float left;
    int frames;
  } cases[] = {{1.0f / 60.0f, 1.0f / 60.0f, 1}, {0.02f, 0.02f, 1}, {0.25f, 0.5f, 2}, {1.0f / 64.0f, 0.25f, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    CsBossManager* m = enterBoss();
    boss()->planetHP = INT64_MAX;
    m->autoTime = -1000;
    m->BossTime = c.left;
    for (int i = 1; i < c.frames; ++i) host->frame(c.dt);
    ASSERT_TRUE(m->playing);
    EXPECT_GT(m->BossTime, 0.0f);
    host->frame(c.dt);
    ASSERT_EQ(m->BossTime, 0.0f);
    EXPECT_FALSE(m->playing);
    EXPECT_TRUE(active("failPanel"));
    EXPECT_EQ(user().bossTime, 60.0f);
  }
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
      // A shot shows as pressTime falling back; the second condition catches a frame that ends on
      // exactly zero without a fall. 20 shots in 60 frames make one every third frame.
      if (c->pressTime < before || (c->press && c->pressTime == 0.0f)) ++shots;
    }
    return shots;
  };
  fire->press();
  EXPECT_EQ(user().cTouch, touches + 1);
  EXPECT_TRUE(c->press);
  EXPECT_EQ(shotsIn(60), 20);
  fire->release(true);
  EXPECT_FALSE(c->press);
  EXPECT_EQ(shotsIn(60), 0);
  fire->press();
  // Paused and resumed with no release in between, so only the pause itself can have cleared
  // press.
  world().setPaused(true);
  world().setPaused(false);
  EXPECT_FALSE(c->press);
  EXPECT_EQ(shotsIn(30), 0);
}

TEST_F(BossDungeonTest, LeavingWhenTheSceneChangeStepIsDueSetsItsLockBeforeTheFieldStarts) {
  enterBoss([](userInfo& u) { u.adTime = 0; });
  find("homebutton")->getComponent<eng::Button>()->click();
  EXPECT_TRUE(active("loading"));
  // Read before any frame passes, so the lock is set by the click itself and not by the next
  // scene.
  EXPECT_EQ(user().adTime, 60.0f);
  seconds(0.2f);
  EXPECT_EQ(world().sceneName(), "Game");
}

TEST_F(BossDungeonTest, LeavingWhileTheStepIsNotDueLeavesItsTimerAlone) {
  enterBoss([](userInfo& u) { u.adTime = 20; });
  seconds(1.0f);
  // No frame runs between this read and the click, which is why the later comparison can be exact.
  const float left = user().adTime;
  EXPECT_LT(left, 20.0f) << "the fight counts the timers";
  find("homebutton")->getComponent<eng::Button>()->click();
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
  EXPECT_FALSE(bridge->BM);
  bridge->complete();
  // Other tests reach "Game" within 0.2 s, so a return started by complete() would have shown by
  // now.
  seconds(0.5f);
  EXPECT_EQ(world().sceneName(), "Stage") << "no return to the field was started";
}

}  // namespace
