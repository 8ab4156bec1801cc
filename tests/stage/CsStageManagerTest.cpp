// The stage running headless: start-up, the opening, counters, the back key and the
// panels, fire, the pet strike on each new monster, stage counts from outside the
// ladder, the wardrobe and pausing.
#include <gtest/gtest.h>

#include "ads/AdMobManager.h"
#include "combat/CsBullet.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "platform/SavedGames.h"
#include "tests/support/StageFixture.h"

namespace {

// --- start-up, the opening and the arrival ---

TEST_F(StageTest, FirstVisitShowsTheOpeningAndNothingFightsUntilItEnds) {
  enterScene("Stage", [](userInfo& u) {
    u.bossCount = 30;
    u.tutorial = 4;
  });
  CsStageManager* st = s();
  ASSERT_NE(st, nullptr);
  EXPECT_TRUE(active("openingObject"));
  EXPECT_FALSE(st->isloading);
  EXPECT_FALSE(st->playing);
  EXPECT_EQ(st->bullets.size(), 50u);
  EXPECT_EQ(st->effects.size(), 50u);
  EXPECT_EQ(st->hud_texts.size(), st->hudform->children().size() - 1);
  EXPECT_EQ(manager().csStage.get(), st);
  EXPECT_EQ(manager().adMob->SM.get(), st);
  EXPECT_EQ(stored().NowStage, "Stage");
  EXPECT_EQ(st->eventSystem->pixelDragThreshold, 31);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(active("buffMarks[" + std::to_string(i) + "]"));
  // the avatar stands where the stage puts it
  const eng::Vec3 p = st->csPlayer->gameObject()->worldPosition();
  EXPECT_FLOAT_EQ(p.x, -3.0f);
  EXPECT_FLOAT_EQ(p.y, -2.36f);

  // idle: no shot, no regeneration, no hit
  mon()->MonsterHP = 5;
  seconds(4);
  EXPECT_EQ(st->bullets.size(), 50u);
  EXPECT_EQ(mon()->MonsterHP, 5);
  hit();
  EXPECT_EQ(mon()->MonsterHP, 5);

  manager()._d2 = 1;
  button("openingObject")->click();
  EXPECT_FALSE(active("openingObject"));
  EXPECT_TRUE(st->isloading);
  EXPECT_TRUE(st->playing);
  EXPECT_EQ(manager()._d2, 0);
  EXPECT_EQ(stored()._Planet, 1);
}

TEST_F(StageTest, LaterVisitsPlayAtOnceWithTheStageMusic) {
  play();
  EXPECT_FALSE(active("openingObject"));
  EXPECT_TRUE(s()->isloading);
  EXPECT_TRUE(s()->playing);
  EXPECT_FALSE(active("aloading"));
  ASSERT_TRUE(manager().audioSource);
  ASSERT_GT(manager().audioClips.size(), 2u);
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[2]);
}

TEST_F(StageTest, CountersAndTheStageLine) {
  play([](userInfo& u) {
    u.gold = 1234567;
    u.skin = 1000;
    u.stone = 5;
    u._stageCount = 999;
  });
  frames(1);
  EXPECT_EQ(text("goldText"), "1,234,567");
  EXPECT_EQ(text("skinText"), "1,000");
  EXPECT_EQ(text("stoneText"), "5");
  EXPECT_EQ(text("stageText"), "1,000 / 1001");
  rec()._stageCount = 0;
  frames(1);
  EXPECT_EQ(text("stageText"), "1 / 1001");
}

TEST_F(StageTest, TheWideAvatarMovesTheBuffRowAndTheAura) {
  play([](userInfo& u) {
    u.wearAvater = 30;
    u.putAura = 2;
  });
  EXPECT_FLOAT_EQ(s()->Buffform->localPosition.x, -200.0f);
  EXPECT_TRUE(active("auras[1]"));
  EXPECT_FALSE(active("auras[0]"));
  EXPECT_FLOAT_EQ(find("auras[1]")->worldPosition().x, -2.1f);
  EXPECT_FLOAT_EQ(find("auras[1]")->worldPosition().y, -1.22f);
  play();
  EXPECT_FLOAT_EQ(s()->Buffform->localPosition.x, -240.0f);
}

// --- the back key and the panels ---

TEST_F(StageTest, BackKeyClosesTheTopPanelOrOpensTheQuitDialog) {
  play();
  s()->openPanel(find("settingPanel"));
  s()->openPanel(find("savePanel"));
  back();
  EXPECT_FALSE(active("savePanel"));
  EXPECT_TRUE(active("settingPanel"));
  back();
  EXPECT_FALSE(active("settingPanel"));
  back();
  EXPECT_TRUE(active("exitPanel"));
  back();
  EXPECT_FALSE(active("exitPanel"));
  // the pet panel is no panel of the stack
  s()->PatOpen();
  back();
  EXPECT_TRUE(active("exitPanel"));
}

TEST_F(StageTest, BackKeyOverALoadingOverlayDoesNothingThatFrame) {
  play();
  find("adsloading")->setActive(true);
  const float before = s()->autoTime;
  back();
  EXPECT_FALSE(active("exitPanel"));
  EXPECT_FLOAT_EQ(s()->autoTime, before);
}

TEST_F(StageTest, CloudSaveEndsInItsNoticeWithTheOverlayHidden) {
  play();
  s()->openPanel(find("settingPanel"));
  s()->openPanel(find("savePanel"));
  button("savePanel/confirmButton")->click();
  EXPECT_FALSE(active("savePanel"));
  EXPECT_TRUE(active("adsloading"));
  seconds(1);
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[0]"));
  EXPECT_FALSE(active("panelList[2]"));
  // loading it back replaces the record and opens the field; the wardrobe's way
  // back still names the stage
  s()->closePanel();
  s()->openPanel(find("loadPanel"));
  button("loadPanel/confirmButton")->click();
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(manager().sceneName, "Stage");
}

TEST_F(StageTest, AFailedCloudExchangeEndsInTheFailureNotice) {
  play();
  auto* fake = dynamic_cast<plat::FakeGamesService*>(services().games);
  ASSERT_NE(fake, nullptr);
  fake->fakeSavedGames().script(plat::SavedGameStep::Open, {plat::SavedGameStatus::IoError});
  s()->openPanel(find("loadPanel"));
  button("loadPanel/confirmButton")->click();
  EXPECT_EQ(manager().sceneName, "Stage");
  seconds(1);
  EXPECT_FALSE(active("adsloading"));
  EXPECT_TRUE(active("panelList[2]"));
  EXPECT_EQ(world().sceneName(), "Stage");
}

// --- fire ---

TEST_F(StageTest, HoldingFiresEveryThirdFrameAndAutoFireAfterThreeSeconds) {
  play();
  CsStageManager* st = s();
  // keep the shots off the monster so that none comes back
  st->spawnPoints = {st->spawnPoints[0]};
  st->spawnPoints[0]->localPosition = {-3, 4.5f, 0};
  const int64_t touches = rec().cTouch;
  button("fireButton")->press();
  EXPECT_EQ(rec().cTouch, touches + 1);
  frames(30);
  EXPECT_EQ(st->bullets.size(), 40u);
  button("fireButton")->release(true);
  // every shot has left through the top; automatic fire waits 3 s after the last
  frames(60);
  EXPECT_EQ(st->bullets.size(), 50u);
  seconds(1.85f);
  EXPECT_EQ(st->bullets.size(), 50u);
  seconds(0.2f);
  EXPECT_EQ(st->bullets.size(), 49u);
}

TEST_F(StageTest, EveryShotStopsAtTheMonster) {
  play([](userInfo& u) { u._inc = 0; });
  const int64_t full = mon()->MonsterHP;
  button("fireButton")->press();
  seconds(1);
  button("fireButton")->release(true);
  // before the monster's first regeneration, 3 s in
  seconds(0.8f);
  // each of the ~20 shots hit once and came back
  EXPECT_EQ(s()->bullets.size(), 50u);
  EXPECT_LT(mon()->MonsterHP, full);
}

// --- a new monster and the stage count ---

TEST_F(StageTest, PetStrikeOnEveryNewMonsterSitsAboveTheBar) {
  play([](userInfo& u) { u._pat2 = 1; });
  manager().UserPat.r = {{0, 0, 0, 1, 1}, {0, 10, 0, 1, 1}};
  manager().UserMonster.r.assign(1001, {1000, 10});
  for (auto* t : shownNumbers()) t->gameObject()->setActive(false);
  s()->SetupMonster();
  EXPECT_EQ(mon()->defaultHP, 1000);
  EXPECT_EQ(mon()->MonsterHP, 900);
  EXPECT_FLOAT_EQ(mon()->slider->value, 0.9f);
  auto shown = shownNumbers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->text, "100");
  EXPECT_EQ(shown[0]->outlineColor, CsStageManager::strikeOutline());
  const eng::Vec3 bar = mon()->slider->gameObject()->localPosition;
  EXPECT_FLOAT_EQ(shown[0]->gameObject()->localPosition.x, bar.x);
  EXPECT_FLOAT_EQ(shown[0]->gameObject()->localPosition.y, bar.y + 50.0f);

  // without the pet: no strike and no number
  rec()._pat2 = 0;
  shown[0]->gameObject()->setActive(false);
  s()->SetupMonster();
  EXPECT_EQ(mon()->MonsterHP, 1000);
  EXPECT_TRUE(shownNumbers().empty());
}

TEST_F(StageTest, StageCountsFromOutsideTheLadderAreBroughtIntoIt) {
  play([](userInfo& u) { u._stageCount = -7; });
  EXPECT_EQ(rec()._stageCount, 0);
  EXPECT_EQ(s()->BG->sprite, s()->Spr_Bg[0]);
  EXPECT_TRUE(s()->playing);
  play([](userInfo& u) { u._stageCount = 5000; });
  EXPECT_EQ(rec()._stageCount, 1001);
  EXPECT_TRUE(s()->creditsOnArrival());
}

// --- the wardrobe and pausing ---

TEST_F(StageTest, TheWardrobeComesBackHere) {
  play();
  s()->LoadScene("Avata");
  EXPECT_TRUE(active("aloading"));
  EXPECT_FALSE(s()->isloading);
  EXPECT_TRUE(s()->playing);
  frames(2);
  EXPECT_EQ(manager().sceneName, "Stage");
}

TEST_F(StageTest, PausingStopsHoldFire) {
  play();
  button("fireButton")->press();
  world().setPaused(true);
  frames(1);
  world().setPaused(false);
  EXPECT_FALSE(s()->press);
}

}  // namespace
