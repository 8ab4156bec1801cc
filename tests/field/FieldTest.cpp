// The planet field running headless: start-up and tutorial, the back key and the
// panel stack, slide-in panels, scene switches, fire, upgrades bought by holding,
// the dimension shift, planets (spawn kinds, hits, pictures, rewards, strikes,
// piercing shots), empty pools and the achievement list.
#include <gtest/gtest.h>

#include <algorithm>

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

// Plays the field through its real scene and checks the result in the manager object, the record
// and the objects on screen. A test enters with play() or enterScene(), whose callback edits the
// record before the field uses it, then acts through a button or a direct call and moves game time
// on with frames() or seconds(). Sixty frames make a second, so many waits end just before or just
// after the moment under test. Objects leave their pool vector while in use, so a vector's size
// tells how many are free. planetAt() takes one out as a still target, and activeNamed() counts
// what the spawner has put out.
class FieldTest : public FieldFixture {
 protected:
  // A free planet of kind 1, taken out of its pool and put at `at`, not moving.
  CsPlanet* planetAt(eng::Vec3 at, int64_t hp) {
    // The pool must hold at least one planet, since front() on an empty vector is undefined. The
    // plain pointer is taken before the erase because the pool's own reference is gone after it.
    auto& pool = g()->planets_1;
    eng::GameObject* o = pool.front().get();
    pool.erase(pool.begin());
    auto* p = o->getComponent<CsPlanet>();
    // Hit points go in before the planet is switched on, because its first start derives the full
    // value and the picture thresholds from them. Speed 0 keeps it at the given place during that
    // frame.
    p->planetHP = hp;
    p->speed = 0;
    o->setWorldPosition(at);
    o->setActive(true);
    frames(1);  // its first start sets the full hit points and the thresholds
    return p;
  }
  size_t activeNamed(const std::string& name) {
    size_t n = 0;
    // The scene id is compared so that an object of the same name belonging to another scene is
    // not counted.
    for (auto* o : world().findAll(name, false)) n += o->sceneId() == world().sceneId() ? 1 : 0;
    return n;
  }
};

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
  for (int k = 2; k <= 5; ++k) {
    // Kind 1 was checked apart because its pools hold 30 objects, while kinds 2 to 5 hold 20 each.
    EXPECT_EQ(f->planetPool(k)->size(), 20u) << k;
    EXPECT_EQ(f->explosionPool(k)->size(), 20u) << k;
  }
  EXPECT_EQ(f->effects.size(), 50u);
  EXPECT_EQ(f->bullets.size(), 50u);
  EXPECT_EQ(f->hud_texts.size(), f->hudform->children().size());
  EXPECT_EQ(f->items.size(), 20u);
  // An item's index is its place in the list and also picks its entry in record.achievements, so
  // items[2] shows achievements[2]. A changed order would show the wrong progress.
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

TEST_F(FieldTest, TutorialPagesThenPlayWithTheFirstPlanetHalfASecondLater) {
  enterScene("Game");
  CsGameManager* f = g();
  const size_t pages = f->tutorials.size();
  ASSERT_EQ(pages, 4u);
  // The loop starts at 1 because page 0 is already up on entry. Three clicks bring pages 1 to 3,
  // each hiding the one before, and a fourth click closes the tutorial and lets play begin.
  for (size_t i = 1; i < pages; ++i) {
    button("tutorial")->click();
    for (size_t k = 0; k < pages; ++k) EXPECT_EQ(active("tutorials[" + std::to_string(k) + "]"), k == i);
    EXPECT_FALSE(f->isloading);
  }
  button("tutorial")->click();
  EXPECT_FALSE(active("tutorial"));
  EXPECT_TRUE(f->isloading);
  auto stored = parseUserInfo(*host->store().getString("json"));
  EXPECT_EQ(stored.record->tutorial, 4);
  // The two waits bracket the first spawn at 0.5 s: nothing at 0.45 s, one planet at 0.55 s. That
  // planet has left its pool, so 29 of 30 remain.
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
  // Spawns fall at 0.5, 1.0, 1.5, 2.0 and 2.5 s, which makes five. The extra 0.05 s keeps the last
  // one clear of frame rounding.
  seconds(2.55f);
  EXPECT_EQ(activeNamed("planet1"), 5u);
}

TEST_F(FieldTest, OutOfRangeAvatarAndSkinFallBackToTheFirst) {
  play([](userInfo& u) {
    // One index lies past the end and one below zero, so both sides of the range check are
    // covered. Each falls back to entry 0.
    u.wearAvater = 99;
    u.wearBullet = -3;
  });
  EXPECT_TRUE(g()->csPlayer);
  EXPECT_EQ(g()->avata->sprite, g()->avataSprites[0]);
  EXPECT_EQ(g()->bullets.front()->getComponent<CsBullet>()->index, 0);
}

TEST_F(FieldTest, ArrivingFromTheStageRunsTheSceneChangeStepOncePerMinute) {
  play([](userInfo& u) {
    Manager::instance->_d1 = 1;
    // With adTime at 0 the step is due: it clears _d1 and sets adTime to about 60 again. The check
    // is "more than 59" because the timer is already counting down when the test reads it.
    u.adTime = 0;
  });
  EXPECT_EQ(manager()._d1, 0);
  EXPECT_GT(rec().adTime, 59.0f);
  EXPECT_TRUE(g()->isloading);
  EXPECT_FALSE(active("adsloading"));
  seconds(0.55f);
  EXPECT_EQ(activeNamed("planet1"), 1u);
}

TEST_F(FieldTest, ArrivingWhileTheStepIsNotDueStartsAtOnceAndKeepsTheFlag) {
  play([](userInfo& u) {
    Manager::instance->_d1 = 1;
    // With 30 s left the step is not due, so _d1 stays set for a later arrival. The timer goes on
    // running during play and is below 29.5 a second later.
    u.adTime = 30;
  });
  EXPECT_EQ(manager()._d1, 1);
  EXPECT_TRUE(g()->isloading);
  seconds(1.0f);
  EXPECT_LT(rec().adTime, 29.5f);
}

TEST_F(FieldTest, CloudResultsShowTheirPanelAndHideTheBusyIndicator) {
  play();
  find("adsloading")->setActive(true);
  g()->SaveCom();
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[0]"));
  find("adsloading")->setActive(true);
  g()->Fail();
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[2]"));
  // The second result does not replace the first: both panels lie on the stack, and the back key
  // would close them one at a time.
  EXPECT_EQ(g()->onPanel.size(), 2u);
}

// --- back key and panels ---

TEST_F(FieldTest, BackKeyClosesTheLastPanelThenOpensAndClosesTheExitDialog) {
  play();
  g()->openPanel(find("settingPanel"));
  g()->openPanel(find("PlanetPanel"));
  // The stack closes in reverse order of opening, so PlanetPanel goes first. Only when the stack
  // is empty does the back key switch the exit dialog on and off.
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
  g()->reinforce_incPressDown();
  // One frame with the upgrade button held gives both timers a value before the back key. If the
  // key's frame were not skipped, autoTime and _rein1Time would both have moved on by the time
  // they are compared.
  frames(1);
  const float autoTime = g()->autoTime;
  const float rein = g()->_rein1Time;
  back();
  EXPECT_EQ(g()->autoTime, autoTime);
  EXPECT_EQ(g()->_rein1Time, rein);
  EXPECT_FALSE(active("exitPanel"));
  // The upgrade panel slides in without being put on the panel stack, so the back key has to treat
  // it apart. Otherwise the empty stack would lead to the exit dialog.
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
  // A slide takes less than 0.3 s, so this wait reaches its end, where y is exactly 0. The 0.1 s
  // wait further down stops in the middle of the close.
  seconds(0.3f);
  EXPECT_EQ(p->localPosition.y, 0.0f);
  g()->reinforceClose();
  seconds(0.1f);
  // opened again before the close slide ended: it stays open
  g()->reinforceOpen();
  seconds(0.3f);
  EXPECT_TRUE(active("reinforcePanel"));
  EXPECT_EQ(p->localPosition.y, 0.0f);
  g()->reinforceClose();
  seconds(0.3f);
  // The panel is hidden only after a close that ran to its end, and it is then back at its rest
  // height, ready for the next slide.
  EXPECT_FALSE(active("reinforcePanel"));
  EXPECT_EQ(p->localPosition.y, CsGameManager::kPanelRestY);
  g()->AuraOpen();
  seconds(0.3f);
  EXPECT_TRUE(active("auraPanel"));
  g()->AuraClose();
  seconds(0.3f);
  EXPECT_FALSE(active("auraPanel"));
}

TEST_F(FieldTest, OpeningTheDimensionPanelWritesItsPriceFirst) {
  play();
  EXPECT_EQ(g()->_dimText->text, "");
  g()->openPanel(find("dimentinPanel"));
  // A shift is priced by the row it leads to. The player is at dimension 0, so the price comes
  // from row 1.
  const int64_t price = manager().UserDimention.r[1].gold;
  EXPECT_EQ(g()->_dimText->text, eng::formatGrouped(price) + "골드 소모");
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, SceneSwitchShowsItsIndicatorAndStopsFire) {
  play();
  g()->pressButton();
  g()->LoadScene("Avata");
  EXPECT_TRUE(active("aloading"));
  EXPECT_FALSE(active("bloading"));
  EXPECT_FALSE(g()->isloading);
  // The switch clears isloading, and the press begun above is still held. An unchanged pressTime
  // shows that the fire timer itself has stopped, not merely that no shot was due yet.
  const float pressTime = g()->pressTime;
  const size_t free = g()->bullets.size();
  frames(1);
  EXPECT_EQ(g()->pressTime, pressTime);
  EXPECT_EQ(g()->bullets.size(), free);
  frames(5);
  EXPECT_EQ(world().sceneName(), "Avata");
  // The manager still holds the name of the scene that was left, even though the world is already
  // in the new one.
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
  enterScene("Game", [](userInfo& u) { u.bossCount = 30; });
  frames(2);
  // The button state is checked twice, during the tutorial and again after the four clicks that
  // end it, because play starting must not switch the button on for a player with 30 bosses
  // beaten.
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
  // Pausing drops the press, and resuming does not bring it back. Six frames would be time for two
  // shots if the hold had survived.
  EXPECT_FALSE(g()->press);
  world().setPaused(false);
  EXPECT_FALSE(g()->press);
  const size_t free = g()->bullets.size();
  frames(6);
  EXPECT_EQ(g()->bullets.size(), free);
}

// --- fire ---

TEST_F(FieldTest, HoldFireShootsEveryThirdFrameAndAPressCounts) {
  play([](userInfo& u) { u.cTouch = 99; });
  button("fireButton")->press();
  // The counter goes up on the press itself, before a frame has run, so a long hold counts once
  // however many shots it fires.
  EXPECT_EQ(rec().cTouch, 100);
  EXPECT_EQ(rec().achievements[3], 1) << "achievement 4 at 100 presses";
  frames(2);
  EXPECT_EQ(g()->bullets.size(), 50u);
  frames(1);
  EXPECT_EQ(g()->bullets.size(), 49u);
  // One shot takes 3 frames, or 0.05 s. With the first 3 frames this makes 30, so ten shots in all
  // leave 40 of the 50 projectiles. Each shot also sets autoTime to 0, which keeps automatic fire
  // from adding to a hold.
  frames(27);
  EXPECT_EQ(g()->bullets.size(), 40u);
  EXPECT_EQ(g()->autoTime, 0.0f);
  button("fireButton")->release(true);
  EXPECT_FALSE(g()->press);
}

TEST_F(FieldTest, AShortPressLeavesItsTimeForTheNext) {
  play();
  g()->pressButton();
  // Two frames give about 0.033 s of the 0.05 s a shot needs, and releasing keeps that time. The
  // ten idle frames add nothing to it, so one frame after the next press completes the interval.
  frames(2);
  g()->upButtone();
  frames(10);
  EXPECT_EQ(g()->bullets.size(), 50u);
  g()->pressButton();
  frames(1);
  EXPECT_EQ(g()->bullets.size(), 49u);
}

TEST_F(FieldTest, AutomaticFireEveryThreeSeconds) {
  play();
  seconds(2.9f);
  EXPECT_EQ(g()->bullets.size(), 50u);
  seconds(0.2f);
  EXPECT_EQ(g()->bullets.size(), 49u);
}

TEST_F(FieldTest, AShotWithEveryProjectileInFlightIsSkipped) {
  play();
  g()->bullets.clear();
  g()->attack();
  // The automatic timer restarts even though nothing was launched, so a shot with no free
  // projectile is dropped and not tried again on the next frame.
  EXPECT_EQ(g()->autoTime, 0.0f);
  frames(2);
}

// --- reinforcement panel ---

TEST_F(FieldTest, HoldingBuysEveryTenthOfASecondAndTheTimerCarriesOver) {
  play([](userInfo& u) { u.gold = 1'000'000'000; });
  g()->reinforceOpen();
  frames(1);
  eng::Button* b = button("_reinforceButtons[0]");
  ASSERT_TRUE(b->interactable);
  b->press();
  // Purchases fall at 0.1 and 0.2 s, and the remaining 0.05 s stays in the timer. After the pause,
  // three more frames add 0.05 s and complete the third purchase.
  frames(15);  // 0.25 s
  b->release(false);
  EXPECT_EQ(rec()._inc, 2);
  EXPECT_NEAR(g()->_rein1Time, 0.05f, 1e-6f);
  frames(30);
  EXPECT_EQ(rec()._inc, 2);
  b->press();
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
  // click() presses and releases with no frame between, so the hold gathers no time and stays
  // below the 0.1 s of a purchase.
  button("_reinforceButtons[1]")->click();
  frames(3);
  EXPECT_EQ(rec()._pro, 0);
}

TEST_F(FieldTest, GoldExactlyThePriceBuysAndLeavesNothing) {
  int64_t price = 0;
  play([&](userInfo& u) {
    // Level 0 buys row 1, so that row holds the first price. It is read inside the callback, where
    // the manager's tables are already loaded.
    u.gold = Manager::instance->UserReinforce.r[1].pgold;
    price = u.gold;
  });
  frames(1);
  EXPECT_TRUE(button("_reinforceButtons[2]")->interactable);
  g()->reinforce_per();
  EXPECT_EQ(rec()._per, 1);
  EXPECT_EQ(rec().gold, 0);
  // Button states are worked out once per frame, so the button goes off a frame after the gold is
  // spent, not inside the purchase.
  frames(1);
  EXPECT_FALSE(button("_reinforceButtons[2]")->interactable);
  EXPECT_GT(price, 0);
}

TEST_F(FieldTest, AtTheLastRowTheSlotsSayMaxAndTheButtonIsOff) {
  play([](userInfo& u) {
    u._inc = static_cast<int64_t>(Manager::instance->UserReinforce.r.size()) - 1;
    u.gold = 9'000'000'000'000;
  });
  frames(1);
  EXPECT_EQ(text("reinforceTexts[3]"), "공격력 MAX");
  EXPECT_EQ(text("reinforceTexts[6]"), "MAX");
  EXPECT_FALSE(button("_reinforceButtons[0]")->interactable);
  EXPECT_TRUE(button("_reinforceButtons[1]")->interactable);
  const int64_t before = rec()._inc;
  // The direct call passes the disabled button by, so this shows that the purchase itself refuses
  // to go past the last row.
  g()->reinforce_inc();
  EXPECT_EQ(rec()._inc, before);
}

// --- dimension shift and planet dungeon ---

TEST_F(FieldTest, AShiftWithExactGoldSucceedsAndClosesThePanel) {
  play([](userInfo& u) {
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
  // Gold is the only thing a shift takes: upgrade levels and both kinds of planet counter stay as
  // they were.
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
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, AtTheLastDimensionTheEndMessageShows) {
  play([](userInfo& u) { u._dim = static_cast<int64_t>(Manager::instance->UserDimention.r.size()) - 1; });
  g()->openPanel(find("dimentinPanel"));
  EXPECT_EQ(g()->_dimText->text, "더 이상 차원이동 할 수 없습니다.");
  // There is no row after the last one to read a price from, so the shift leaves the message and
  // the panel alone.
  g()->dimention();
  EXPECT_EQ(g()->_dimText->text, "더 이상 차원이동 할 수 없습니다.");
  EXPECT_TRUE(active("dimentinPanel"));
}

TEST_F(FieldTest, ThePlanetDungeonOpensOnlyWithThirtyBosses) {
  play([](userInfo& u) { u.bossCount = 29; });
  g()->PlanetScene();
  EXPECT_TRUE(active("PlanetPanel"));
  g()->closePanel();
  // The count is raised in the live record, with the field already running, so the button reads it
  // at each call and not once at the start.
  rec().bossCount = 30;
  g()->PlanetScene();
  EXPECT_EQ(manager()._d2, 1);
  EXPECT_EQ(rec().d1Time, 60.0f);
  EXPECT_TRUE(active("bloading"));
  frames(5);
  EXPECT_EQ(world().sceneName(), "Stage");
}

// --- planets ---

TEST_F(FieldTest, FiveKillsOfKindOneBringAKindTwoPlanet) {
  play([](userInfo& u) { u.planet1 = 7; });
  // The spawn at 0.5 s finds 7 kills, spends 5 of them on a kind 2 planet and leaves 2. The next
  // spawn finds fewer than 5 and brings kind 1 again.
  seconds(0.55f);
  EXPECT_EQ(activeNamed("planet2"), 1u);
  EXPECT_EQ(rec().planet1, 2);
  seconds(0.5f);
  EXPECT_EQ(activeNamed("planet1"), 1u);
}

TEST_F(FieldTest, PicturesFollowTheThresholdsAndDestructionPays) {
  play([](userInfo& u) {
    u.tPlanet1 = 99;
    u.gold = 1000;
  });
  manager().UserDimention.r = {{0.0f, 0}, {10.0f, 100}};
  rec()._dim = 1;
  CsPlanet* p = planetAt({0, 0, 0}, 100);
  p->gold = 100;
  EXPECT_EQ(p->percentHP, (std::array<int64_t, 3>{75, 50, 25}));
  auto sprite = [&] { return p->planetSprite->sprite; };
  const size_t explosions = g()->explosions_1.size();
  // A picture changes only once the hit points fall below a threshold, not on reaching it. Here 75
  // keeps the whole picture and 74 shows the first damage; 50 keeps that and 49 moves on; 24 shows
  // the last.
  p->takeHit(25, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[3]);
  p->takeHit(1, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[0]);
  p->takeHit(24, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[0]);
  p->takeHit(1, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[1]);
  p->takeHit(25, 0, {0, 0, 0});
  EXPECT_EQ(sprite(), p->planetSprites[2]);
  const uint64_t saves = manager().saves();
  p->takeHit(24, 1, {0, 0, 0});
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(rec().gold, 1000 + 770);
  EXPECT_EQ(rec().planet1, 1);
  EXPECT_EQ(rec().tPlanet1, 100);
  EXPECT_EQ(rec().achievements[0], 1);
  // A destroyed planet is made whole before it goes to the back of its pool, since the next spawn
  // uses the same object.
  EXPECT_EQ(p->planetHP, 100);
  EXPECT_EQ(sprite(), p->planetSprites[3]);
  EXPECT_EQ(g()->planets_1.back().get(), p->gameObject());
  EXPECT_EQ(g()->explosions_1.size(), explosions - 1);
  EXPECT_GT(manager().saves(), saves);
  seconds(1.0f);
  EXPECT_EQ(g()->explosions_1.size(), explosions) << "the explosion returned at the end of its animation";
}

TEST_F(FieldTest, TheNineteenthAchievementFromADestructionGrantsTheTwentieth) {
  play([](userInfo& u) {
    for (int i = 0; i < 19; ++i) u.achievements[static_cast<size_t>(i)] = 1;
    // All of the first 19 are set but this one. The reward lifts the gold from 9,990 to at least
    // 10,000, which grants it, and the twentieth must follow within the same takeHit call, as no
    // frame runs in between.
    u.achievements[2] = 0;  // gold 10,000
    u.gold = 9990;
  });
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  p->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().achievements[2], 1);
  EXPECT_EQ(rec().achievements[19], 1);
}

TEST_F(FieldTest, GoldSaturatesInsteadOfWrapping) {
  play([](userInfo& u) { u.gold = std::numeric_limits<int64_t>::max() - 5; });
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  p->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().gold, std::numeric_limits<int64_t>::max());
}

TEST_F(FieldTest, APlanetReachingHomeStrikesPaysNothingAndComesBackIntact) {
  play([](userInfo& u) { u.gold = 10; });
  CsPlanet* p = planetAt({0, 0, 0}, 40);
  // Half the hit points are taken first, so that the full 40 and the whole picture seen after the
  // strike prove a reset.
  p->takeHit(20, 0, {0, 0, 0});
  p->speed = 1.0f;
  p->gameObject()->setWorldPosition({-6.3f, -3.0f, 0});
  p->gameObject()->setWorldRotationZ(90.0f);  // heading left
  frames(10);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(rec().gold, 10);
  EXPECT_EQ(rec().planet1, 0);
  EXPECT_EQ(rec().tPlanet1, 0);
  EXPECT_EQ(p->planetHP, 40);
  EXPECT_EQ(p->planetSprite->sprite, p->planetSprites[3]);
  EXPECT_TRUE(g()->_boolFire);
  EXPECT_TRUE(active("spr[0]"));
  // a second strike 0.2 s later shakes again but keeps the one burn of 1.5 s
  seconds(0.2f);
  g()->Shake();
  // the first step of the new shake ran at once
  EXPECT_FLOAT_EQ(g()->shake_intensity, g()->shake_default - g()->shake_decay);
  seconds(1.0f);
  EXPECT_TRUE(g()->_boolFire);
  seconds(0.6f);
  EXPECT_FALSE(g()->_boolFire);
  EXPECT_FALSE(active("spr[0]"));
  seconds(1.5f);
  // However the two shakes overlapped, the home planet must end exactly at its rest position, with
  // no offset left over.
  EXPECT_EQ(find("planetSprite")->localPosition, (eng::Vec3{-6.95f, -4.6f, 0}));
}

TEST_F(FieldTest, OneProjectilePiercesThreePlanets) {
  play([](userInfo& u) { u._per = 0; });
  CsPlanet* a = planetAt({0, 0, 0}, 100000);
  CsPlanet* b = planetAt({1.5f, 0, 0}, 100000);
  CsPlanet* c = planetAt({3.0f, 0, 0}, 100000);
  // pointing right along x, below the recall bounds
  eng::GameObject* shot = g()->launchBullet({-1.5f, 0, 0}, -90.0f);
  ASSERT_NE(shot, nullptr);
  // The damage of one hit is read before the shot lands. Each planet must lose it exactly once:
  // the projectile goes on after a hit and does not strike the same planet again on later frames.
  const int64_t hit = a->inc_d();
  seconds(0.5f);
  EXPECT_EQ(a->planetHP, 100000 - hit);
  EXPECT_EQ(b->planetHP, 100000 - hit);
  EXPECT_EQ(c->planetHP, 100000 - hit);
}

TEST_F(FieldTest, EmptyPoolsNeitherCrashNorStopTheSpawning) {
  play();
  std::vector<eng::Ref<eng::GameObject>> kept;
  kept.swap(g()->planets_1);
  // Spawn times at 0.5, 1.0 and 1.5 s pass with an empty pool. The planet given back below appears
  // at 2.0 s, so the spawner kept its rhythm through the misses.
  seconds(1.6f);
  EXPECT_EQ(activeNamed("planet1"), 0u);
  // hits still land in full with no effect and no number free
  g()->effects.clear();
  g()->hud_texts.clear();
  g()->planets_1.push_back(kept.front());
  kept.erase(kept.begin());
  seconds(0.5f);
  ASSERT_EQ(activeNamed("planet1"), 1u);
  auto* p = world().find("planet1")->getComponent<CsPlanet>();
  p->takeHit(5, 0, {0, 0, 0});
  EXPECT_EQ(p->planetHP, 35);
  g()->explosions_1.clear();
  // With no explosion free, the destruction still goes through and is counted.
  p->takeHit(100, 0, {0, 0, 0});
  EXPECT_EQ(rec().tPlanet1, 1);
}

// --- achievement list ---

TEST_F(FieldTest, AchievementItemsShowTheirThreeKindsOfProgress) {
  play([](userInfo& u) {
    u.tPlanet1 = 50;
    u.gold = 20000;
    // This sets entries 1 to 18, and the next line takes entry 2 back, which leaves 17 done.
    // Entries 0 and 2 are the two missing ones that are set near the end.
    for (int i = 0; i < 18; ++i) u.achievements[static_cast<size_t>(i + 1)] = 1;
    u.achievements[2] = 0;
  });
  g()->openPanel(find("achievementPanel"));
  frames(1);
  CsAchievementItem* counter = g()->items[0].get();
  EXPECT_EQ(counter->text->text, "50 / 100");
  EXPECT_FLOAT_EQ(counter->slider->value, 0.5f);
  EXPECT_TRUE(counter->looks[0]->activeSelf());
  CsAchievementItem* gold = g()->items[2].get();
  EXPECT_EQ(gold->text->text, "20,000");
  EXPECT_TRUE(gold->looks[1]->activeSelf());
  // spent again: the finished look stays
  rec().gold = 0;
  frames(1);
  EXPECT_TRUE(gold->looks[1]->activeSelf());
  CsAchievementItem* all = g()->items[19].get();
  EXPECT_EQ(all->text->text, "17 / 19");
  EXPECT_FALSE(all->looks[1]->activeSelf());
  rec().achievements[2] = 1;
  rec().achievements[0] = 1;
  frames(1);
  EXPECT_EQ(all->text->text, "19 / 19");
  EXPECT_TRUE(all->looks[1]->activeSelf());
}

// Every value a record can hold, and every value a table row set in code can: the
// counters at their type's largest value stay there, a hit of the smallest damage
// leaves the planet whole, and a negative price never pays past the largest gold.
TEST_F(FieldTest, RecordAndTableExtremesStayInRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  play([](userInfo& u) {
    // Only a few frames run in this test, well short of the first spawn at 0.5 s, which would
    // otherwise take 5 from this counter.
    u.planet1 = std::numeric_limits<int32_t>::max();
    u.tPlanet1 = kMax;
    u.cTouch = kMax;
    u.gold = kMax;
  });
  g()->pressButton();
  EXPECT_EQ(rec().cTouch, kMax);
  planetAt({0, 0, 0}, 10)->takeHit(10, 0, {0, 0, 0});
  EXPECT_EQ(rec().planet1, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(rec().tPlanet1, kMax);
  CsPlanet* p = planetAt({0, 0, 0}, 10);
  // Subtracting the smallest damage would give 10 + 2^63, more than the type can hold, so the hit
  // points stop at the largest value.
  p->takeHit(std::numeric_limits<int64_t>::min(), 0, {0, 0, 0});
  EXPECT_EQ(p->planetHP, kMax);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  // Two rows are enough for one purchase from level 0. Paying -50 adds gold to a record already
  // full, so the sum has to stop at the largest value; the dimension table below repeats this for
  // a shift.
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
