// The ways out of a stage run: the rebirth, the ending after the last monster with
// its credits, a cleared ladder on arrival, and the way back to the field.
#include <gtest/gtest.h>

#include "tests/support/StageFixture.h"

namespace {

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
  button("reinPanel/confirmButton")->click();
  // a second press before the scene is replaced pays and charges nothing more
  s()->Rein();
  button("ReinButton")->click();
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
  EXPECT_FALSE(button("ReinButton")->interactable);
}

// The rebirth button asks first (what it costs, what it pays, where it returns) unless
// the player turned the question off in the settings; either way the new stage says
// what was paid.
TEST_F(StageTest, TheRebirthButtonAsksFirstUnlessTheSettingSaysNot) {
  for (const bool ask : {true, false}) {
    play([](userInfo& u) {
      u._stageCount = 40;
      u.gold = 12'000'000;
    });
    services().store->setString("askRebirth", ask ? "1" : "0");
    frames(1);
    button("ReinButton")->click();
    if (ask) {
      ASSERT_TRUE(active("reinPanel"));
      EXPECT_EQ(text("reinPanel/message"),
                "10,000,000 골드로 환생하시겠습니까?\n강화석 4개를 받고\n스테이지 41에서 스테이지 1로 돌아갑니다.");
      EXPECT_EQ(rec().gold, 12'000'000) << "nothing is paid before the answer";
      // the back key is a no
      back();
      EXPECT_FALSE(active("reinPanel"));
      EXPECT_EQ(rec()._stageCount, 40);
      button("ReinButton")->click();
      button("reinPanel/confirmButton")->click();
    } else {
      EXPECT_FALSE(active("reinPanel"));
    }
    EXPECT_EQ(rec().gold, 2'000'000) << "ask " << ask;
    EXPECT_EQ(rec().stone, 4) << "ask " << ask;
    waitScene();
    ASSERT_NE(s(), nullptr);
    EXPECT_EQ(text("stageText"), "1 / 1001");
    ASSERT_TRUE(active("reinPaidPanel")) << "ask " << ask;
    EXPECT_EQ(text("reinPaidPanel/message"), "강화석 4개를 받았습니다.\n(10,000,000 골드, 스테이지 41에서)");
    button("reinPaidPanel/okButton")->click();
    frames(1);
    EXPECT_FALSE(active("reinPaidPanel"));
    // the stage after that one says nothing
    world().loadScene("Stage");
    frames(2);
    EXPECT_FALSE(active("reinPaidPanel"));
  }
}

TEST_F(StageTest, AKillWhileTheRebirthLoadsCountsFromStageOne) {
  play([](userInfo& u) {
    u._stageCount = 300;
    u.gold = 10'000'000;
  });
  // With the same row at every stage, the 40 leather does not depend on which stage the kill
  // counts for. SetupMonster() must follow, because the monster on screen was built from the old
  // table.
  manager().UserMonster.r.assign(1001, {1000, 40});
  s()->SetupMonster();
  s()->Rein();
  EXPECT_EQ(rec().stone, 30);
  // play goes on until the scene is replaced
  EXPECT_TRUE(s()->playing);
  kill();
  // Rein() has already set the count to 0 and paid 300 / 10 = 30 stones, so this kill makes it 1,
  // not 301.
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
  // The 10,000,000 gold is charged even when 9 / 10 gives no stone.
  EXPECT_EQ(rec().gold, 10'000'000);
  // One gold short of the charge. It is set before the scene changes, and the record carries it
  // into the new scene, where Rein() must refuse and show no overlay.
  rec().gold = 9'999'999;
  waitScene();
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
  // The kill at count 1000 ends the ladder: the count is saved and reported as 1001, but the
  // leather stays at 3.
  kill();
  EXPECT_EQ(rec()._stageCount, 1001);
  EXPECT_EQ(rec().skin, 3);
  EXPECT_EQ(stored()._stageCount, 1001);
  EXPECT_EQ(reports().back().second, 1001);
  EXPECT_FALSE(s()->isloading);
  EXPECT_FALSE(s()->playing);
  EXPECT_TRUE(active("endPan"));
  EXPECT_FALSE(active("slider"));
  frames(1);
  EXPECT_EQ(text("stageText"), "1,002 / 1001");
  // 4.9 s and then 0.2 s straddle the five-second mark, so the credits can come neither early nor
  // late.
  seconds(4.9f);
  EXPECT_TRUE(active("csMonster"));
  EXPECT_FALSE(active("endingcredit"));
  EXPECT_FALSE(button("endButton")->interactable);
  seconds(0.2f);
  EXPECT_FALSE(active("csMonster"));
  EXPECT_FALSE(mon()->end);
  EXPECT_TRUE(active("endingcredit"));
  EXPECT_TRUE(button("endButton")->interactable);

  // The click and the direct call both ask for the ending's reward, yet the 500 stones are paid
  // once.
  button("endButton")->click();
  s()->GameEnd();
  EXPECT_EQ(rec().stone, 500);
  EXPECT_EQ(rec()._stageCount, 0);
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(rec().stone, 500);
}

TEST_F(StageTest, ReturningToAClearedLadderShowsTheCreditsAtOnce) {
  play([](userInfo& u) {
    u._stageCount = 1001;
    u.stone = 1;
  });
  // No kill happens in this visit. The stored count of 1001 alone selects the second background
  // and the credits, and the button adds 500 to the 1 stone held.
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
  // Leaving sets the manager's flag for the field and starts the 60 s lock in d2Time, a different
  // timer from the d1Time that locked this button.
  button("dButton")->click();
  EXPECT_EQ(manager()._d1, 1);
  EXPECT_FLOAT_EQ(rec().d2Time, 60.0f);
  EXPECT_TRUE(active("bloading"));
  EXPECT_FALSE(s()->isloading);
  waitScene();
  EXPECT_EQ(world().sceneName(), "Game");
}

}  // namespace
