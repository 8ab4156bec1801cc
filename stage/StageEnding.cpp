// The ways out of a stage run: the rebirth, the ending after the last monster with
// its sinking and credits, the end button, and the step back to the planet field.
#include <limits>

#include "ads/AdRewards.h"
#include "core/Manager.h"
#include "core/PlayerSettings.h"
#include "core/Services.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "engine/Tween.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"

void CsStageManager::ReinSetup() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::Button* b = ReinButton.get()) b->interactable = m->user.gold >= ReinGold;
}

void CsStageManager::ReinTextSetup() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::Text* t = ReinText.get()) {
    std::string s = stage::rebirthLabel(m->user._stageCount);
    if (t->text != s) t->text = std::move(s);
  }
}

namespace {
// What the last rebirth of this game paid, for the stage that comes after it to say.
struct RebirthPaid {
  bool due = false;
  int64_t gold = 0;
  int64_t stones = 0;
  int64_t fromStage = 0;
};
}  // namespace

void CsStageManager::ReinAsk() {
  const Manager* m = Manager::of(world());
  eng::KeyValueStore* store = services(world()).store;
  if (!m || leaving_) return;
  if (!store || !settings::askBeforeRebirth(*store) || !reinPanel.get()) {
    Rein();
    return;
  }
  if (m->user.gold < ReinGold) return;
  const int64_t n = m->user._stageCount;
  if (eng::Text* t = reinQuestion.get())
    t->text = eng::formatGrouped(ReinGold) + " 골드로 환생하시겠습니까?\n강화석 " +
              eng::formatGrouped(stage::rebirthStones(n)) + "개를 받고\n스테이지 " + eng::formatGrouped(n + 1) +
              "에서 스테이지 1로 돌아갑니다.";
  openPanel(reinPanel.get());
}

void CsStageManager::Rein() {
  Manager* m = Manager::of(world());
  if (!m) return;
  userInfo& u = m->user;
  const int64_t n = u._stageCount;
  if (u.gold < ReinGold) return;
  // one rebirth per press, however often it is pressed before the scene is replaced
  if (leaving_) return;
  leaving_ = true;
  show(aloading, true);
  u.gold -= ReinGold;
  const int64_t stones = stage::rebirthStones(n);
  u.stone = combat::addSaturating(u.stone, stones);
  m->stats.rebirth();
  m->stats.stonesPaid(stones);
  eng::playSound(world(), eng::Sfx::Purchase);
  u._stageCount = 0;
  world().slot<RebirthPaid>() = {true, ReinGold, stones, n};
  startCoroutine(ReinloadScene("Stage"), "CsStageManager.ReinloadScene");
}

void CsStageManager::sayRebirthPaid() {
  RebirthPaid& paid = world().slot<RebirthPaid>();
  if (!paid.due) return;
  paid.due = false;
  if (!reinPaidPanel.get()) return;
  if (eng::Text* t = reinPaidText.get())
    t->text = "강화석 " + eng::formatGrouped(paid.stones) + "개를 받았습니다.\n(" + eng::formatGrouped(paid.gold) +
              " 골드, 스테이지 " + eng::formatGrouped(paid.fromStage + 1) + "에서)";
  openPanel(reinPaidPanel.get());
}

eng::Task CsStageManager::ReinloadScene(std::string str) {
  co_await eng::nextFrame();
  auto op = world().loadSceneAsync(str);
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

void CsStageManager::Ending() {
  isloading = false;
  playing = false;
  show(endPan, true);
  startCoroutine(StageEnding(), "CsStageManager.StageEnding");
}

eng::Task CsStageManager::StageEnding() {
  const eng::Ref<CsStageMonster> monster = csMonster;
  if (CsStageMonster* mo = monster.get()) {
    eng::GameObject* o = mo->gameObject();
    const eng::Vec3 p = o->worldPosition();
    eng::Tween sink = eng::doMove(o, {p.x, kSinkY, p.z}, kSinkSeconds);
    sink.setEase(eng::Ease::Linear);
    co_await eng::tweenDone(sink);
  }
  if (CsStageMonster* mo = monster.get()) {
    mo->end = false;
    mo->gameObject()->setActive(false);
  }
  showCredits();
}

void CsStageManager::showCredits() {
  isloading = false;
  playing = false;
  show(endPan, true);
  if (CsStageMonster* mo = csMonster.get()) {
    mo->end = false;
    mo->gameObject()->setActive(false);
  }
  show(endingcredit, true);
  // a later sinking that ends after the end button was pressed leaves it off
  if (eng::Button* b = endButton.get()) b->interactable = !leaving_;
}

void CsStageManager::GameEnd() {
  Manager* m = Manager::of(world());
  if (!m) return;
  // the reward is paid once, however often the button is pressed before the field opens
  if (leaving_) return;
  leaving_ = true;
  if (eng::Button* b = endButton.get()) b->interactable = false;
  userInfo& u = m->user;
  u.stone = combat::addSaturating(u.stone, stage::kEndingStones);
  m->stats.stonesPaid(stage::kEndingStones);
  eng::playSound(world(), eng::Sfx::Reward);
  u._stageCount = 0;
  startCoroutine(ReinloadScene("Game"), "CsStageManager.ReinloadScene");
}

void CsStageManager::D1() {
  Manager* m = Manager::of(world());
  if (!m) return;
  m->_d1 = 1;
  m->user.d2Time = ads::kLockSeconds;
}
