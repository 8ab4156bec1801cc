// The planet field running headless: start-up and tutorial, the cloud results, the
// back key and the panel stack, slide-in panels, scene switches and pausing.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "ads/AdMobManager.h"
#include "combat/CsBullet.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Format.h"
#include "engine/Ui.h"
#include "field/CsAchievementItem.h"
#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
#include "tests/support/FieldFixture.h"

namespace {

// --- start-up and tutorial ---

TEST_F(FieldTest, FirstRunShowsTheTutorialAndBuildsEveryPool) {
  enterScene("Game");
  CsGameManager* f = g();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(active("tutorial"));
  EXPECT_TRUE(active("tutorials[0]"));
  EXPECT_FALSE(active("tutorials[1]"));
  EXPECT_FALSE(f->isloading);
  EXPECT_EQ(f->planets_1.size(), 30u);
  EXPECT_EQ(f->explosions_1.size(), 30u);
  // Kinds 2 to 5 each get pools of 20, smaller than the 30 planets and 30 explosions of kind 1.
  for (int k = 2; k <= 5; ++k) {
    EXPECT_EQ(f->planetPool(k)->size(), 20u) << k;
    EXPECT_EQ(f->explosionPool(k)->size(), 20u) << k;
  }
  EXPECT_EQ(f->effects.size(), 50u);
  EXPECT_EQ(f->bullets.size(), 50u);
  // The number of damage texts is not fixed in code: it follows however many children the scene
  // puts under hudform.
  EXPECT_EQ(f->hud_texts.size(), f->hudform->children().size());
  EXPECT_EQ(f->items.size(), 20u);
  for (size_t i = 0; i < f->items.size(); ++i) EXPECT_EQ(f->items[i]->index, static_cast<int32_t>(i));
  // the record names this scene for the next launch, and was written
  auto stored = parseUserInfo(*host->store().getString("json"));
  ASSERT_TRUE(stored.record);
  EXPECT_EQ(stored.record->NowStage, "Game");
  EXPECT_EQ(manager().csGame.get(), f);
  // the ad bridge knows the field from the start, tutorial or not
  ASSERT_TRUE(manager().adMob);
  EXPECT_EQ(f->adMob.get(), manager().adMob.get());
  EXPECT_EQ(manager().adMob->GM.get(), f);
  EXPECT_TRUE(f->csPlayer);
  EXPECT_EQ(f->eventSystem->pixelDragThreshold, 31);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(active("buffMarks[" + std::to_string(i) + "]"));
}

// With four pages, the first three clicks each turn to the next page and the fourth closes the
// tutorial, starts play and stores the progress.
TEST_F(FieldTest, TutorialPagesThenPlayWithTheFirstPlanetHalfASecondLater) {
  enterScene("Game");
  CsGameManager* f = g();
  const size_t pages = f->tutorials.size();
  ASSERT_EQ(pages, 4u);
  for (size_t i = 1; i < pages; ++i) {
    button("tutorial")->click();
    for (size_t k = 0; k < pages; ++k) EXPECT_EQ(active("tutorials[" + std::to_string(k) + "]"), k == i);
    // Despite its name, isloading is true while the field is in play, so it has to stay false
    // until the last page is closed.
    EXPECT_FALSE(f->isloading);
  }
  button("tutorial")->click();
  EXPECT_FALSE(active("tutorial"));
  EXPECT_TRUE(f->isloading);
  auto stored = parseUserInfo(*host->store().getString("json"));
  EXPECT_EQ(stored.record->tutorial, 4);
  // The two waits straddle the half second: nothing has spawned at 0.45 s, and at 0.55 s one
  // planet has left the pool of 30.
  seconds(0.45f);
  EXPECT_EQ(activeNamed("planet1"), 0u);
  seconds(0.1f);
  EXPECT_EQ(activeNamed("planet1"), 1u);
  EXPECT_EQ(f->planets_1.size(), 29u);
}

TEST_F(FieldTest, ReturningPlayerPlaysAtOnceAndPlanetsKeepComing) {
  play();
  EXPECT_FALSE(active("tutorial"));
  EXPECT_TRUE(g()->isloading);
  // One planet every half second gives spawns at 0.5, 1.0, 1.5, 2.0 and 2.5 s, five in all. The
  // extra 0.05 s keeps the check clear of the last spawn's own frame.
  seconds(2.55f);
  EXPECT_EQ(activeNamed("planet1"), 5u);
}

// Both a too large and a negative index give entry 0. The value is not clamped to the nearest end,
// or avatar 99 would show the last sprite.
TEST_F(FieldTest, OutOfRangeAvatarAndSkinFallBackToTheFirst) {
  play([](userInfo& u) {
    u.wearAvater = 99;
    u.wearBullet = -3;
  });
  EXPECT_TRUE(g()->csPlayer);
  EXPECT_EQ(g()->avata->sprite, g()->avataSprites[0]);
  EXPECT_EQ(g()->bullets.front()->getComponent<CsBullet>()->index, 0);
}

TEST_F(FieldTest, CloudResultsShowTheirPanelAndHideTheBusyIndicator) {
  play();
  // The busy indicator is switched on by hand, because no cloud request runs here and the result
  // handlers are called directly.
  find("adsloading")->setActive(true);
  g()->SaveCom();
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[0]"));
  find("adsloading")->setActive(true);
  g()->Fail();
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[2]"));
  // The failure panel is stacked on top of the success panel and does not replace it, so the back
  // key has two panels to close.
  EXPECT_EQ(g()->onPanel.size(), 2u);
}

// --- back key and panels ---

TEST_F(FieldTest, BackKeyClosesTheLastPanelThenOpensAndClosesTheExitDialog) {
  play();
  g()->openPanel(find("settingPanel"));
  g()->openPanel(find("PlanetPanel"));
  back();
  EXPECT_FALSE(active("PlanetPanel"));
  EXPECT_TRUE(active("settingPanel"));
  back();
  EXPECT_FALSE(active("settingPanel"));
  EXPECT_FALSE(active("exitPanel"));
  back();
  EXPECT_TRUE(active("exitPanel"));
  back();
  EXPECT_FALSE(active("exitPanel"));
  g()->closePanel();  // an empty stack: nothing
}

TEST_F(FieldTest, OverTheUpgradePanelTheBackKeySkipsTheWholeFrame) {
  play();
  g()->reinforceOpen();
  // Holding the upgrade button keeps its repeat timer running, so there are two timers that would
  // move if the frame of the back key were not skipped.
  g()->reinforce_incPressDown();
  frames(1);
  const float autoTime = g()->autoTime;
  const float rein = g()->_rein1Time;
  back();
  // Exact equality is meant: not even one frame's time may be added. The ordinary frame at the end
  // of the test shows that the timer does move otherwise.
  EXPECT_EQ(g()->autoTime, autoTime);
  EXPECT_EQ(g()->_rein1Time, rein);
  EXPECT_FALSE(active("exitPanel"));
  EXPECT_TRUE(g()->onPanel.empty());
  frames(1);
  EXPECT_GT(g()->autoTime, autoTime);
}

TEST_F(FieldTest, SlidePanelsMoveFromTheirRestAndHideAfterClosing) {
  play();
  eng::GameObject* p = find("reinforcePanel");
  EXPECT_EQ(p->localPosition.y, CsGameManager::kPanelRestY);
  g()->reinforceOpen();
  EXPECT_TRUE(active("reinforcePanel"));
  // 0.3 s is long enough for a whole slide, while the 0.1 s used below stops partway through one.
  seconds(0.3f);
  EXPECT_EQ(p->localPosition.y, 0.0f);
  g()->reinforceClose();
  // The hiding that belongs to this close is still pending when the panel is opened again. If the
  // reopening did not cancel it, the panel would vanish while it should be open.
  seconds(0.1f);
  // opened again before the close slide ended: it stays open
  g()->reinforceOpen();
  seconds(0.3f);
  EXPECT_TRUE(active("reinforcePanel"));
  EXPECT_EQ(p->localPosition.y, 0.0f);
  g()->reinforceClose();
  seconds(0.3f);
  EXPECT_FALSE(active("reinforcePanel"));
  EXPECT_EQ(p->localPosition.y, CsGameManager::kPanelRestY);
  g()->AuraOpen();
  seconds(0.3f);
  EXPECT_TRUE(active("auraPanel"));
  g()->AuraClose();
  seconds(0.3f);
  EXPECT_FALSE(active("auraPanel"));
}

// The upgrade and aura panels share the bottom of the screen: opening one slides the
// other away, in both orders; the stack of panels is left as it is.
TEST_F(FieldTest, OpeningOneSlidePanelClosesTheOther) {
  play();
  struct Case {
    const char* first;
    const char* second;
    void (CsGameManager::*openFirst)();
    void (CsGameManager::*openSecond)();
    void (CsGameManager::*closeSecond)();
  };
  for (const Case c : {Case{"reinforcePanel", "auraPanel", &CsGameManager::reinforceOpen, &CsGameManager::AuraOpen,
                            &CsGameManager::AuraClose},
                       Case{"auraPanel", "reinforcePanel", &CsGameManager::AuraOpen, &CsGameManager::reinforceOpen,
                            &CsGameManager::reinforceClose}}) {
    (g()->*c.openFirst)();
    seconds(0.3f);
    ASSERT_TRUE(active(c.first));
    (g()->*c.openSecond)();
    seconds(0.3f);
    EXPECT_TRUE(active(c.second)) << c.second;
    EXPECT_EQ(find(c.second)->localPosition.y, 0.0f) << c.second;
    EXPECT_FALSE(active(c.first)) << c.first << " stays open under " << c.second;
    EXPECT_EQ(find(c.first)->localPosition.y, CsGameManager::kPanelRestY) << c.first;
    EXPECT_TRUE(g()->onPanel.empty());
    (g()->*c.closeSecond)();
    seconds(0.3f);
  }
}

TEST_F(FieldTest, OpeningTheDimensionPanelWritesItsPriceFirst) {
  play();
  EXPECT_EQ(g()->_dimText->text, "");
  g()->openPanel(find("dimentinPanel"));
  // At dimension level 0 the price on show is that of the next level, which is row 1 of the table.
  const int64_t price = manager().UserDimention.r[1].gold;
  EXPECT_EQ(g()->_dimText->text, eng::formatGrouped(price) + "골드 소모");
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, SceneSwitchShowsItsIndicatorAndStopsFire) {
  play();
  // Fire is held when the switch begins, so the unchanged press time and bullet pool below show
  // that the switch stops it, not the lack of a press.
  g()->pressButton();
  g()->LoadScene("Avata");
  EXPECT_TRUE(active("aloading"));
  EXPECT_FALSE(active("bloading"));
  EXPECT_FALSE(g()->isloading);
  const float pressTime = g()->pressTime;
  const size_t free = g()->bullets.size();
  frames(1);
  EXPECT_EQ(g()->pressTime, pressTime);
  EXPECT_EQ(g()->bullets.size(), free);
  frames(5);
  EXPECT_EQ(world().sceneName(), "Avata");
  // The manager keeps the name of the scene that was left, while the world already reports the new
  // one.
  EXPECT_EQ(manager().sceneName, "Game");
}

TEST_F(FieldTest, OtherScenesLoadBehindTheGeneralIndicator) {
  play();
  g()->LoadScene("Boss");
  EXPECT_TRUE(active("bloading"));
  EXPECT_FALSE(active("aloading"));
  frames(5);
  EXPECT_EQ(world().sceneName(), "Boss");
}

TEST_F(FieldTest, AllBossesBeatenKeepsTheBossRoomShutEvenInTheTutorial) {
  // The scene is entered without play(), so the tutorial is still open for the first check. The
  // four clicks then close it, and the button must stay shut once normal play has begun.
  enterScene("Game", [](userInfo& u) { u.bossCount = 30; });
  frames(2);
  EXPECT_FALSE(button("bossRoom")->interactable);
  button("tutorial")->click();
  button("tutorial")->click();
  button("tutorial")->click();
  button("tutorial")->click();
  frames(2);
  EXPECT_FALSE(button("bossRoom")->interactable);
  EXPECT_EQ(text("bossText"), "보스던전");
}

TEST_F(FieldTest, PauseStopsHoldFireUntilANewPress) {
  play();
  g()->pressButton();
  world().setPaused(true);
  // Pausing clears the press itself. Resuming does not bring it back, so no bullet may leave the
  // pool in the frames that follow.
  EXPECT_FALSE(g()->press);
  world().setPaused(false);
  EXPECT_FALSE(g()->press);
  const size_t free = g()->bullets.size();
  frames(6);
  EXPECT_EQ(g()->bullets.size(), free);
}


// Every value a record can hold, and every value a table row set in code can: the
// counters at their type's largest value stay there, a hit of the smallest damage
// leaves the planet whole, and a negative price never pays past the largest gold.
TEST_F(FieldTest, RecordAndTableExtremesStayInRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  play([](userInfo& u) {
    u.planet1 = std::numeric_limits<int32_t>::max();
    u.tPlanet1 = kMax;
    u.cTouch = kMax;
    u.gold = kMax;
  });
  // A press adds one to the touch counter, which already holds the largest value. Plain signed
  // addition would overflow here, so the counter has to stop at its limit.
  g()->pressButton();
  EXPECT_EQ(rec().cTouch, kMax);
  // The hit equals the planet's 10 points, so it is destroyed and both kill counters would grow
  // past the largest value of their type.
  planetAt({0, 0, 0}, 10)->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().planet1, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rec().tPlanet1, kMax);
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  // Taking away the most negative number amounts to adding: 10 minus it does not fit in 64 bits.
  // The result is held at the largest value and the planet survives.
  p->takeHit(std::numeric_limits<int64_t>::min(), 0, {0, 0, 0});
  EXPECT_EQ(p->planetHP, kMax);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  // Going from level 0 to 1 costs row 1's price of -50, which would raise gold above its largest
  // value. The level still goes up while gold stays at the limit.
  manager().UserReinforce.r = {{5, 0, 0.0f, 0.0f, 0, 0}, {6, 1, 0.0f, 0.0f, 0, -50}};
  rec()._inc = 0;
  g()->reinforce_inc();
  EXPECT_EQ(rec()._inc, 1);
  EXPECT_EQ(rec().gold, kMax);
  manager().UserDimention.r = {{0.0f, 0}, {10.0f, -50}};
  rec()._dim = 0;
  g()->dimention();
  EXPECT_EQ(rec()._dim, 1);
  EXPECT_EQ(rec().gold, kMax);
}
}  // namespace
