// The stage at full load for the benchmarks: the fight with every projectile
// striking, held fire and a held pet button, a kill on every frame, or the ending's
// sinking with its repeating bursts.
#pragma once
#include "bench/SceneAtLoad.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"

namespace {

enum class Load { Fight, KillEveryFrame, Ending };

userInfo stageRecord(Load load) {
  userInfo u;
  u.tutorial = 4;
  u.bossCount = 30;
  u._Planet = 1;
  u._inc = 700;
  u._pro = 700;
  u._per = 500;
  u.putAura = 5;
  u.Relic = 10;
  u._pat1 = 600;
  u._pat2 = 400;
  u._pat3 = 300;
  u.skin = 4'000'000'000'000'000'000;
  u._stageCount = load == Load::Ending ? 1000 : 500;
  // the timers run and save, as in the first minute after arriving from the field
  u.adTime = 1e9f;
  u.d1Time = 1e9f;
  return u;
}

class StageRoom {
 public:
  explicit StageRoom(Load load) : scene_("stage", "Stage", stageRecord(load)), load_(load) {
    s_ = scene_.find<CsStageManager>();
    m_ = s_->csMonster.get();
    if (load == Load::Ending) {
      // the last monster falls; the sinking never ends while the bench runs
      m_->MonsterHP = 0;
      m_->HPcount();
    } else {
      s_->PatOpen();
      s_->Pat1_pressDown();
      s_->pressButton();
      m_->defaultHP = m_->MonsterHP = 4'000'000'000'000'000'000;
    }
  }

  // Sends off every free projectile, then runs one frame.
  void frame() {
    if (load_ == Load::Ending && !m_->gameObject()->activeSelf()) {
      // the sinking ended: the monster falls once more, so that every frame measured
      // is one of the sinking with its bursts and repeating shakes
      m_->gameObject()->setActive(true);
      m_->end = true;
      m_->ShakeEnd();
    }
    if (load_ != Load::Ending) {
      while (!s_->bullets.empty()) {
        const size_t before = s_->bullets.size();
        s_->attack();
        if (s_->bullets.size() == before) break;
      }
      if (load_ == Load::KillEveryFrame) {
        m_->MonsterHP = 1;
        // the climb stays short of the last stage
        if (Manager::instance->user._stageCount >= 990) Manager::instance->user._stageCount = 500;
      } else if (m_->MonsterHP < m_->defaultHP / 2) {
        m_->MonsterHP = m_->defaultHP;
      }
    }
    scene_.frame();
  }

  eng::World& world() { return scene_.world(); }

 private:
  SceneAtLoad scene_;
  CsStageManager* s_ = nullptr;
  CsStageMonster* m_ = nullptr;
  Load load_;
};

}  // namespace
