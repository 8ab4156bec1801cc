// The stage running headless: start-up, the opening and the arrival from the field,
// counters, the back key, fire, the monster (strike, hits, regeneration, kills,
// relics), pets bought by tap and by holding, the rebirth, the ending and its
// credits, the way back to the field, and records from outside the ladder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ads/AdMobManager.h"
#include "combat/CsBullet.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "core/Services.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "platform/FakeGamesService.h"
#include "platform/GamesService.h"
#include "platform/SavedGames.h"
#include "stage/CsRelicItem.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "tests/support/GameFixture.h"

namespace {

// The helpers look up the stage and the monster anew on every call, because a test may replace the
// scene and leave older pointers dangling. Tests change the record or the tables first, then drive
// the scene by frames, clicks or direct hits.
class StageTest : public GameFixture {
 protected:
  // Enters the stage after its opening was seen, thirty bosses beaten.
  void play(const std::function<void(userInfo&)>& prepare = {}) {
    // The defaults are written before prepare runs, so a test can override them, as the one that
    // sets _Planet back to 0 to keep the opening on screen.
    enterScene("Stage", [&](userInfo& u) {
      u.tutorial = 4;
      u.bossCount = 30;
      u._Planet = 1;
      if (prepare) prepare(u);
    });
    // In a helper a failed ASSERT leaves only the helper; the calling test goes on.
    ASSERT_NE(s(), nullptr);
    ASSERT_NE(mon(), nullptr);
  }
  CsStageManager* s() { return world().findComponent<CsStageManager>(); }
  CsStageMonster* mon() { return s() ? s()->csMonster.get() : nullptr; }
  // Runs frames until the next scene has replaced this one and has started.
  void waitScene() {
    // The id is compared and not the name, because a rebirth loads "Stage" again under the same
    // name. The limit of 120 frames turns a load that never comes into a failure instead of a
    // hang.
    const int id = world().sceneId();
    for (int i = 0; i < 120 && world().sceneId() == id; ++i) frames(1);
    ASSERT_NE(world().sceneId(), id);
    frames(2);
  }
  // One projectile reaches the monster.
  void hit() {
    // The bullet comes from the stage's own launch and its collider is handed straight to the
    // monster. The hit therefore needs no flight time, and it uses the normal path of damage,
    // number and return to the pool.
    eng::GameObject* b = s()->launchBullet({0, 0, 0}, 0);
    ASSERT_NE(b, nullptr);
    mon()->onTriggerEnter(*b->child(0)->getComponent<eng::Collider>());
  }
  // A kill of the monster now on screen.
  void kill() {
    // With 1 health left any hit that does damage is fatal, so reward, save and next stage run
    // through the real hit code.
    mon()->MonsterHP = 1;
    hit();
  }
  // A plain upgrade table: attack 100, critical bonus 10 %, the given chance.
  void plainAttack(float chance = 0) { manager().UserReinforce.r = {{100, 0, 10.0f, chance, 0, 0}}; }
  // The shown floating numbers of this scene.
  std::vector<eng::Text*> shownNumbers() {
    std::vector<eng::Text*> out;
    for (eng::GameObject* o : world().findAll("hudText", false)) out.push_back(o->getComponent<eng::Text>());
    return out;
  }
  std::vector<std::pair<std::string, int64_t>> reports() {
    // Without the fake service there is nothing to read, and the list is empty.
    auto* fake = dynamic_cast<plat::FakeGamesService*>(services().games);
    return fake ? fake->reports() : std::vector<std::pair<std::string, int64_t>>{};
  }
};

// --- start-up, the opening and the arrival ---

TEST_F(StageTest, FirstVisitShowsTheOpeningAndNothingFightsUntilItEnds) {
  // _Planet is left unset here, unlike in play(), and that brings up the opening. Closing it
  // stores 1.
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

  // The flag is raised by hand before the click, to show that closing the opening also runs the
  // completion step, which clears it.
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
  // Clip 2 is the stage's music; the size check above keeps the index valid.
  EXPECT_EQ(manager().audioSource->clip, manager().audioClips[2]);
}

TEST_F(StageTest, ArrivalFromTheFieldRunsTheCompletionStepOnlyWhenItIsDue) {
  // With 12 s left on adTime the step is not due. The comparison below allows 0.1 because the
  // timer runs down with the frames.
  play([this](userInfo& u) {
    u.adTime = 12;
    manager()._d2 = 1;
  });
  // not due: the flag waits for the next completion
  EXPECT_EQ(manager()._d2, 1);
  EXPECT_FALSE(active("aloading"));
  EXPECT_TRUE(s()->isloading);
  EXPECT_NEAR(rec().adTime, 12.0f, 0.1f);

  // Entering again with adTime at 0 makes the step due: it clears the flag, restarts the timer at
  // 60 s and saves it, and play begins with no overlay left.
  play([this](userInfo& u) {
    u.adTime = 0;
    manager()._d2 = 1;
  });
  EXPECT_EQ(manager()._d2, 0);
  EXPECT_NEAR(stored().adTime, 60.0f, 0.1f);
  EXPECT_FALSE(active("aloading"));
  EXPECT_TRUE(s()->isloading);
  EXPECT_TRUE(s()->playing);
}

TEST_F(StageTest, CountersAndTheStageLine) {
  play([](userInfo& u) {
    u.gold = 1234567;
    u.skin = 1000;
    u.stone = 5;
    u._stageCount = 999;
  });
  // The labels are refreshed by the frame update, so a frame must pass after the record changes
  // before they can be read.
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
  // Avatar 30 shifts the buff row from -240 to -200. The aura objects are indexed from 0, so
  // putAura 2 shows auras[1].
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
  // Panels stack in the order they are opened, so the save panel closes before the settings panel
  // under it. With the stack empty, the key opens the quit dialog, and one more press closes that.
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
  // The overlay makes the stage skip its update for the frame. The unchanged autoTime proves that
  // more than the key is ignored.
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
  // Confirming closes the dialog and shows the overlay until the exchange answers. Success then
  // shows notice 0; notice 2 is the one for failure.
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
  // The scripted error hits the opening step, before any data is read. The stage must stay in
  // place and show the failure notice.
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
  // 30 frames at one shot in three make 10 shots, so 50 - 10 = 40 bullets remain in the pool.
  frames(30);
  EXPECT_EQ(st->bullets.size(), 40u);
  button("fireButton")->release(true);
  // every shot has left through the top; automatic fire waits 3 s after the last
  frames(60);
  EXPECT_EQ(st->bullets.size(), 50u);
  // The 60 frames above are 1 s, so this reaches 2.85 s since the release, just short of the 3 s
  // wait. The next 0.2 s passes it and one bullet leaves.
  seconds(1.85f);
  EXPECT_EQ(st->bullets.size(), 50u);
  seconds(0.2f);
  EXPECT_EQ(st->bullets.size(), 49u);
}

TEST_F(StageTest, EveryShotStopsAtTheMonster) {
  play([](userInfo& u) { u._inc = 0; });
  // The full health is read before firing. The test stays under 3 s in total, so no healing can
  // hide the damage.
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

// --- the monster ---

TEST_F(StageTest, NormalHitUsesPetAchievementsAndRelics) {
  play([](userInfo& u) {
    u._pat1 = 1;
    u.Relic = 2;
    u.achievements[0] = u.achievements[1] = u.achievements[2] = 1;
  });
  plainAttack(0);
  // Pet level 1 reads row 1, a 10 % bonus: 100 + 10 = 110. The three achievements add 30 % of it
  // (33), and the two relics 5 + 15 = 20 % (22). 165 x 7 = 1155.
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
  // A full pool shows that the bullet went back after the hit.
  EXPECT_EQ(s()->bullets.size(), 50u);
}

TEST_F(StageTest, CertainCriticalHitWithoutAura) {
  play();
  // A chance of 100 beats every roll, so the result is fixed: 700 plus 10 %. With no aura worn the
  // further factor of 7 cannot apply.
  plainAttack(100);
  const int64_t before = mon()->MonsterHP;
  hit();
  EXPECT_EQ(before - mon()->MonsterHP, 700 + 70);
  EXPECT_EQ(mon()->c, 1);
  ASSERT_EQ(shownNumbers().size(), 1u);
  EXPECT_EQ(shownNumbers()[0]->outlineColor, CsPlayController::hudOutline(1));
}

TEST_F(StageTest, PetStrikeOnEveryNewMonsterSitsAboveTheBar) {
  play([](userInfo& u) { u._pat2 = 1; });
  // Row 1 gives pet 2 a strike of 10 %, so each new monster of 1000 health starts at 900.
  manager().UserPat.r = {{0, 0, 0, 1, 1}, {0, 10, 0, 1, 1}};
  manager().UserMonster.r.assign(1001, {1000, 10});
  // Entering the stage already set up a monster with a strike of its own. Its number is hidden so
  // that the count below sees only the new one.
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
  // The old number must go first, or the empty list expected below could not show that no strike
  // happened.
  shown[0]->gameObject()->setActive(false);
  s()->SetupMonster();
  EXPECT_EQ(mon()->MonsterHP, 1000);
  EXPECT_TRUE(shownNumbers().empty());
}

TEST_F(StageTest, RegenerationEveryThreeSecondsShowsOnlyWhatItRegains) {
  play();
  manager().UserMonster.r.assign(1001, {1000, 10});
  s()->SetupMonster();
  // no automatic shot in between: the fight goes on without input
  s()->isloading = false;
  // The amount is 15 % of 1000, fixed when the monster is set up.
  EXPECT_EQ(mon()->healingHP, 150);
  mon()->MonsterHP = 500;
  // 2.9 s and then 0.2 s lie on either side of the 3 s tick: 500 stays, then becomes 650.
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
  // The three texts are reused. One left in HpMove would be missing from the pool for later
  // healing.
  EXPECT_EQ(mon()->HpText.size(), 3u);
  EXPECT_TRUE(mon()->HpMove.empty());
}

TEST_F(StageTest, KillPaysLeatherWithThePetBonusSavesAndBringsTheNextStage) {
  play([](userInfo& u) {
    u._stageCount = 41;
    u._pat3 = 1;
    u.skin = 5;
  });
  manager().UserPat.r = {{0, 0, 0, 1, 1}, {0, 0, 50, 1, 1}};
  manager().UserMonster.r.assign(1001, {1000, 3});
  // The monster must be rebuilt after the tables change, or it would keep the health of the old
  // row.
  s()->SetupMonster();
  kill();
  EXPECT_EQ(rec()._stageCount, 42);
  // 3 + R(1.5)
  EXPECT_EQ(rec().skin, 5 + 5);
  // Nothing in the test saves, so the stored values show that the kill itself wrote the record.
  EXPECT_EQ(stored()._stageCount, 42);
  EXPECT_EQ(stored().skin, 10);
  EXPECT_EQ(mon()->MonsterHP, 1000);
  EXPECT_FLOAT_EQ(mon()->slider->value, 1.0f);
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back().first, services().settings.leaderboardStage);
  EXPECT_EQ(reports().back().second, 42);
}

TEST_F(StageTest, TheHundredthStageGrantsItsRelicOnceAndTheNextGroupFollows) {
  // Count 99 means stage 100 is being fought. Its kill grants relic 1 and also moves to group 1,
  // which changes sprite, hit box and bar height together.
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
  // The relic's power of 10 adds 10 % to the attack of 100, and 110 x 7 = 770. The chance of 0
  // keeps a critical from disturbing the figure.
  EXPECT_EQ(before - mon()->MonsterHP, (100 + 10) * 7);

  // again after a rebirth: nothing new
  rec()._stageCount = 99;
  kill();
  EXPECT_EQ(rec().Relic, 1);
}

TEST_F(StageTest, RelicEntriesShowWhatIsHeld) {
  play([](userInfo& u) { u.Relic = 2; });
  s()->openPanel(find("relicPanel"));
  frames(1);
  // Entries are indexed from 0 but their relic numbers start at 1, so relics[2] is relic 3. It
  // stays black until the held number reaches 3, and follows a change on the next frame.
  CsRelicItem* third = find("relics[2]")->getComponent<CsRelicItem>();
  ASSERT_EQ(third->index, 3);
  EXPECT_EQ(third->image->color, (eng::Color{0, 0, 0, 1}));
  EXPECT_EQ(third->setText->text, third->set + "\n 클리어 시 획득");
  rec().Relic = 3;
  frames(1);
  EXPECT_EQ(third->image->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(third->setText->text, third->get);
}

// --- pets ---

TEST_F(StageTest, ExactPriceBuysAndLeavesNothing) {
  play([](userInfo& u) { u.skin = 50; });
  // Pet 1 costs 50 leather at level 0. Pet 2 needs 3 stones, which this record lacks, so only the
  // first button is enabled.
  manager().UserPat.r = {{0, 0, 0, 50, 3}, {2, 0.5f, 1, 60, 4}, {4, 1, 2, 70, 5}};
  frames(1);
  EXPECT_TRUE(button("PatButton[0]")->interactable);
  EXPECT_FALSE(button("PatButton[1]")->interactable);
  EXPECT_FALSE(active("PatObject[0]"));
  EXPECT_EQ(text("PatLvText[0]"), "Lv.0");
  s()->Pat1_Buy();
  EXPECT_EQ(rec()._pat1, 1);
  EXPECT_EQ(rec().skin, 0);
  EXPECT_EQ(stored()._pat1, 1);
  EXPECT_TRUE(active("PatObject[0]"));
  frames(1);
  // The next level costs 60 and the leather is gone, so the button locks again after a frame.
  EXPECT_FALSE(button("PatButton[0]")->interactable);
  EXPECT_EQ(text("PatAbilityText[1]"), "몬스터 체력대비\n0% 1회 공격");
}

TEST_F(StageTest, HoldingABuyButtonRepeatsEveryTenthOfASecondUntilTheTop) {
  play([](userInfo& u) {
    u.stone = 1000;
    u._Planet = 0;
  });
  // With 30 rows the highest level is 29. Every step costs 1 stone, so the stones spent equal the
  // levels gained.
  manager().UserPat.r.assign(30, {1, 1, 1, 1, 1});
  // the panel works while the opening is still shown
  s()->PatOpen();
  button("PatButton[1]")->press();
  // The press itself buys once, before any time passes.
  EXPECT_EQ(rec()._pat2, 1);
  seconds(1);
  // One buy at the press and about ten in the second give roughly 11. The range absorbs how the
  // 0.1 s steps fall on frames.
  EXPECT_GE(rec()._pat2, 9);
  EXPECT_LE(rec()._pat2, 12);
  EXPECT_EQ(stored()._pat2, rec()._pat2);
  // 3 s would allow about 30 more buys, more than are left, so the repeat must stop at the top
  // without spending further.
  seconds(3);
  EXPECT_EQ(rec()._pat2, 29);
  EXPECT_EQ(rec().stone, 1000 - 29);
  frames(1);
  EXPECT_EQ(text("PatLvText[1]"), "Lv.MAX");
  EXPECT_EQ(text("PatPriceText[1]"), "MAX");
  EXPECT_FALSE(button("PatButton[1]")->interactable);
  button("PatButton[1]")->release(true);
  // This is the stage's own hold flag, not the pet level of the same name in the record.
  EXPECT_FALSE(s()->_pat2);
}

TEST_F(StageTest, Pet201TakesItsSecondLookInThePanelAndTheScene) {
  play([](userInfo& u) {
    u._pat1 = 200;
    u.skin = 1'000'000;
  });
  // The table must reach past level 201, or that level would count as the highest.
  ASSERT_GT(manager().UserPat.r.size(), 202u);
  EXPECT_EQ(s()->PatObject[0]->sprite, s()->Pat1_spr[0]);
  s()->Pat1_Buy();
  EXPECT_EQ(rec()._pat1, 201);
  EXPECT_EQ(s()->PatObject[0]->sprite, s()->Pat1_spr[1]);
  EXPECT_EQ(s()->PatImage[0]->sprite, s()->Pat1_spr[1]);
}

TEST_F(StageTest, PetsCircleWhileStayingUpright) {
  play([](userInfo& u) { u._pat1 = 1; });
  seconds(1);
  const float turn = s()->Patform->localRotationZ;
  // After 1 s the angle turned equals the speed in degrees per second, give or take the frame
  // steps.
  EXPECT_NEAR(turn, s()->RoteSpeed, 1.0f);
  const float upright = s()->PatObject[0]->gameObject()->worldRotationZ();
  // The pet turns back against its orbiting parent, leaving no rotation in the world. Rounding may
  // report that as almost 0 or almost 360, so both are accepted.
  EXPECT_TRUE(std::fabs(upright) < 1e-3f || std::fabs(upright - 360.0f) < 1e-3f) << upright;
}

// --- the rebirth ---

TEST_F(StageTest, RebirthPaysAStonePerTenStagesAndStartsAgain) {
  play([](userInfo& u) {
    u._stageCount = 10;
    u.gold = 10'000'000;
    u._pat1 = 3;
    u.Relic = 1;
    u.skin = 77;
  });
  frames(1);
  EXPECT_EQ(text("ReinText"), "(강화석 1 개 지급)");
  EXPECT_TRUE(button("ReinButton")->interactable);
  button("ReinButton")->click();
  // a second press before the scene is replaced pays and charges nothing more
  s()->Rein();
  // The overlay is up at once, but the charge, the stone and the reset of the count are applied
  // before the scene changes.
  EXPECT_TRUE(active("aloading"));
  EXPECT_EQ(rec().gold, 0);
  EXPECT_EQ(rec().stone, 1);
  EXPECT_EQ(rec()._stageCount, 0);
  waitScene();
  ASSERT_EQ(world().sceneName(), "Stage");
  ASSERT_NE(s(), nullptr);
  EXPECT_EQ(text("stageText"), "1 / 1001");
  EXPECT_EQ(stored()._stageCount, 0);
  EXPECT_EQ(stored()._pat1, 3);
  EXPECT_EQ(stored().Relic, 1);
  EXPECT_EQ(stored().skin, 77);
  // The rebirth took the last gold, so a second one cannot be afforded.
  EXPECT_FALSE(button("ReinButton")->interactable);
}

TEST_F(StageTest, AKillWhileTheRebirthLoadsCountsFromStageOne) {
  play([](userInfo& u) {
    u._stageCount = 300;
    u.gold = 10'000'000;
  });
  manager().UserMonster.r.assign(1001, {1000, 40});
  s()->SetupMonster();
  // The count drops to 0 here while the old monster is still on screen, so its kill below counts
  // as stage 1 and pays the 40 leather.
  s()->Rein();
  EXPECT_EQ(rec().stone, 30);
  // play goes on until the scene is replaced
  EXPECT_TRUE(s()->playing);
  kill();
  EXPECT_EQ(rec()._stageCount, 1);
  EXPECT_EQ(rec().skin, 40);
  EXPECT_EQ(stored()._stageCount, 1);
  waitScene();
  EXPECT_EQ(text("stageText"), "2 / 1001");
}

TEST_F(StageTest, RebirthBelowTenStagesPaysNoStone) {
  play([](userInfo& u) {
    u._stageCount = 9;
    u.gold = 20'000'000;
  });
  frames(1);
  EXPECT_EQ(text("ReinText"), "(강화석 0개 지급)");
  s()->Rein();
  EXPECT_EQ(rec().stone, 0);
  EXPECT_EQ(rec().gold, 10'000'000);
  rec().gold = 9'999'999;
  waitScene();
  // With 9,999,999 gold the call is refused outright: nothing is charged and no overlay appears.
  s()->Rein();
  EXPECT_EQ(rec().gold, 9'999'999);
  EXPECT_FALSE(active("aloading"));
}

// --- the ending ---

TEST_F(StageTest, TheLastKillSinksTheMonsterAndTheCreditsComeFiveSecondsLater) {
  play([](userInfo& u) {
    u._stageCount = 1000;
    u.skin = 3;
  });
  // short shakes, so the final death repeats many times during the sinking
  mon()->shake_default = 0.02f;
  kill();
  EXPECT_EQ(rec()._stageCount, 1001);
  // The last monster pays no leather; an ordinary kill would have raised this.
  EXPECT_EQ(rec().skin, 3);
  EXPECT_EQ(stored()._stageCount, 1001);
  EXPECT_EQ(reports().back().second, 1001);
  // Both flags drop at once, so no shot or healing can interfere while the body sinks.
  EXPECT_FALSE(s()->isloading);
  EXPECT_FALSE(s()->playing);
  EXPECT_TRUE(active("endPan"));
  EXPECT_FALSE(active("slider"));
  frames(1);
  EXPECT_EQ(text("stageText"), "1,002 / 1001");
  seconds(4.9f);
  EXPECT_TRUE(active("csMonster"));
  EXPECT_FALSE(active("endingcredit"));
  EXPECT_FALSE(button("endButton")->interactable);
  seconds(0.2f);
  EXPECT_FALSE(active("csMonster"));
  EXPECT_FALSE(mon()->end);
  EXPECT_TRUE(active("endingcredit"));
  EXPECT_TRUE(button("endButton")->interactable);

  button("endButton")->click();
  // The second call comes before the scene is replaced and must not add another 500.
  s()->GameEnd();
  EXPECT_EQ(rec().stone, 500);
  EXPECT_EQ(rec()._stageCount, 0);
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(rec().stone, 500);
}

TEST_F(StageTest, AShakeWithNoStrengthCannotLockTheFinalDeath) {
  play([](userInfo& u) { u._stageCount = 1000; });
  // A strength of 0 gives the shake nothing to run down. The credits must still come after 5 s, so
  // the sinking cannot depend on a shake finishing.
  mon()->shake_default = 0.0f;
  kill();
  seconds(5.1f);
  EXPECT_TRUE(active("endingcredit"));
}

TEST_F(StageTest, ReturningToAClearedLadderShowsTheCreditsAtOnce) {
  play([](userInfo& u) {
    u._stageCount = 1001;
    u.stone = 1;
  });
  // The cleared count is recognised on entry, so the monster is hidden and play does not start;
  // otherwise the last stage could be fought again.
  EXPECT_TRUE(s()->creditsOnArrival());
  EXPECT_EQ(s()->BG->sprite, s()->Spr_Bg[1]);
  EXPECT_TRUE(active("endingcredit"));
  EXPECT_TRUE(button("endButton")->interactable);
  EXPECT_FALSE(active("csMonster"));
  EXPECT_FALSE(s()->playing);
  frames(1);
  EXPECT_EQ(text("stageText"), "1,002 / 1001");
  button("endButton")->click();
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(rec().stone, 501);
  EXPECT_EQ(rec()._stageCount, 0);
}

TEST_F(StageTest, StageCountsFromOutsideTheLadderAreBroughtIntoIt) {
  // A count below 0 becomes 0 and play starts normally. One above the top becomes 1001, which
  // counts as a cleared ladder and leads to the credits.
  play([](userInfo& u) { u._stageCount = -7; });
  EXPECT_EQ(rec()._stageCount, 0);
  EXPECT_EQ(s()->BG->sprite, s()->Spr_Bg[0]);
  EXPECT_TRUE(s()->playing);
  play([](userInfo& u) { u._stageCount = 5000; });
  EXPECT_EQ(rec()._stageCount, 1001);
  EXPECT_TRUE(s()->creditsOnArrival());
}

// --- leaving ---

TEST_F(StageTest, TheWayBackToTheFieldLocksItsReturnButton) {
  play([](userInfo& u) { u.d1Time = 30; });
  frames(1);
  EXPECT_FALSE(button("dButton")->interactable);
  EXPECT_EQ(text("dtext"), "30");
  rec().d1Time = 0;
  frames(1);
  EXPECT_TRUE(button("dButton")->interactable);
  EXPECT_EQ(text("dtext"), "무한던전");
  button("dButton")->click();
  EXPECT_EQ(manager()._d1, 1);
  // The timer set for the way back is d2Time; d1Time only governed the button pressed here.
  EXPECT_FLOAT_EQ(rec().d2Time, 60.0f);
  EXPECT_TRUE(active("bloading"));
  EXPECT_FALSE(s()->isloading);
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
}

TEST_F(StageTest, TheWardrobeComesBackHere) {
  play();
  s()->LoadScene("Avata");
  EXPECT_TRUE(active("aloading"));
  // Leaving for the wardrobe clears isloading but not playing, as the scene lives on until it is
  // replaced. The manager's sceneName then keeps "Stage" as the place to return to.
  EXPECT_FALSE(s()->isloading);
  EXPECT_TRUE(s()->playing);
  frames(2);
  EXPECT_EQ(manager().sceneName, "Stage");
}

TEST_F(StageTest, PausingStopsHoldFire) {
  play();
  button("fireButton")->press();
  // One paused frame is enough to drop the held fire, and resuming does not restore it. Otherwise
  // a release missed during the pause would leave the gun firing.
  world().setPaused(true);
  frames(1);
  world().setPaused(false);
  EXPECT_FALSE(s()->press);
}

// A pet bought at a negative price (a row set in code) with the largest leather: the
// leather stays at its largest value instead of wrapping to a debt.
TEST_F(StageTest, NegativePetPriceNeverWrapsTheLeather) {
  play([](userInfo& u) { u.skin = std::numeric_limits<int64_t>::max(); });
  // Paying -5 means adding 5 to a balance already at the limit. The level must still rise while
  // the sum stops at the maximum.
  manager().UserPat.r = {{0, 0, 0, -5, 1}, {10, 0, 0, 1, 1}};
  s()->Pat1_Buy();
  EXPECT_EQ(manager().user._pat1, 1);
  EXPECT_EQ(manager().user.skin, std::numeric_limits<int64_t>::max());
}

}  // namespace
