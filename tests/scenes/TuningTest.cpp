// The scenes are built with the game's content numbers as the tuning gives them: the
// aura thresholds on the field, the rebirth's price, the relics and the monster
// groups on the stage, each on the component that plays it and in the words shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collection/CsAuraPanel.h"
#include "combat/Tuning.h"
#include "engine/Format.h"
#include "stage/CsRelicItem.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"
#include "tests/support/GameFixture.h"

namespace {

class TuningTest : public GameFixture {};

TEST_F(TuningTest, TheFieldUnlocksEachAuraAtTheTuningsKills) {
  enterScene("Game");
  const auto* a = world().findComponent<CsAuraPanel>(true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->planetCount, tuning::kAuraKills);
}

TEST_F(TuningTest, TheStageCostsAndPaysAsTheTuningSays) {
  enterScene("Stage");
  const auto* s = world().findComponent<CsStageManager>(true);
  const auto* m = world().findComponent<CsStageMonster>(true);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(s->ReinGold, tuning::kRebirthGold);
  EXPECT_EQ(text("ReinButton/caption"), "환생 (" + eng::formatGrouped(tuning::kRebirthGold) + " 골드)");
  EXPECT_EQ(m->PelicPower, tuning::kRelicPowers);
  // a picture and a box for every monster group
  for (size_t k = 0; k < tuning::kMonsterGroups; ++k) {
    EXPECT_TRUE(m->MonsterSpr[k] != nullptr) << k;
    EXPECT_GT(m->BoxSize[k].x, 0) << k;
  }
  // the relic shelf: one card a relic, each saying what it gives and where it is won
  std::vector<const CsRelicItem*> relics;
  for (eng::GameObject* o : world().objects()) {
    if (const auto* r = o->getComponent<CsRelicItem>(); r && !o->destroyed()) relics.push_back(r);
  }
  std::sort(relics.begin(), relics.end(), [](auto* x, auto* y) { return x->index < y->index; });
  ASSERT_EQ(relics.size(), static_cast<size_t>(tuning::kRelics));
  for (size_t i = 0; i < relics.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(relics[i]->get, "유물 " + std::to_string(i + 1) + "\n공격력 +" + std::to_string(tuning::kRelicPowers[i]) + "%");
    const int64_t wonAt = static_cast<int64_t>(i + 1) * tuning::kStagesPerRelic;
    EXPECT_EQ(relics[i]->set, "스테이지 " + eng::formatGrouped(wonAt));
    // the kill that clears that stage (the record counts from 0) grants this relic
    EXPECT_EQ(stage::relicForKill(wonAt - 1), static_cast<int>(i + 1));
  }
}

}  // namespace
