// The ways out of a stage run: the rebirth, the ending after the last monster with
// its sinking and credits, the end button, and the step back to the planet field.
#include <limits>

#include "ads/AdRewards.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Tween.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"

void CsStageManager::ReinSetup() {
  const Manager* m = Manager::instance.get();
  if (!m) return;
  if (eng::Button* b = ReinButton.get()) b->interactable = m->user.gold >= ReinGold;
}

void CsStageManager::ReinTextSetup() {
  const Manager* m = Manager::instance.get();
  if (!m) return;
  if (eng::Text* t = ReinText.get()) {
    std::string s = stage::rebirthLabel(m->user._stageCount);
    if (t->text != s) t->text = std::move(s);
  }
}

void CsStageManager::Rein() {
  Manager* m = Manager::instance.get();
  if (!m) return;
  userInfo& u = m->user;
  const int64_t n = u._stageCount;
  if (u.gold < ReinGold) return;
  // one rebirth per press, however often it is pressed before the scene is replaced
  if (leaving_) return;
  leaving_ = true;
  show(aloading, true);
  u.gold -= ReinGold;
  u.stone = combat::addSaturating(u.stone, stage::rebirthStones(n));
  eng::playSound(world(), eng::Sfx::Purchase);
  u._stageCount = 0;
  startCoroutine(ReinloadScene("Stage"), "CsStageManager.ReinloadScene");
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
  Manager* m = Manager::instance.get();
  if (!m) return;
  // the reward is paid once, however often the button is pressed before the field opens
  if (leaving_) return;
  leaving_ = true;
  if (eng::Button* b = endButton.get()) b->interactable = false;
  userInfo& u = m->user;
  u.stone = combat::addSaturating(u.stone, stage::kEndingStones);
  eng::playSound(world(), eng::Sfx::Reward);
  u._stageCount = 0;
  startCoroutine(ReinloadScene("Game"), "CsStageManager.ReinloadScene");
}

void CsStageManager::D1() {
  Manager* m = Manager::instance.get();
  if (!m) return;
  m->_d1 = 1;
  m->user.d2Time = ads::kLockSeconds;
}
