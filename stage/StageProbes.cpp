// The stage's scenario readers:
//   stage(isloading), stage(playing), stage(press), stage(autoTime), stage(pressTime),
//   stage(_pat1) .. stage(_pat3) (buy buttons held), stage(_pat1Time) .. stage(_pat3Time),
//   stage(SceneName), stage(adsTpye), stage(ReinGold), stage(credits) (the ladder was
//   cleared before this visit), stage(bullets), stage(effects), stage(hud_texts),
//   stage(onPanel) (free objects / panels open), stage(inflight) (projectiles flying)
//   monster(MonsterHP), monster(defaultHP), monster(healingHP), monster(skin),
//   monster(c), monster(healingTime), monster(end), monster(bar) (the health bar),
//   monster(HpText), monster(HpMove), monster(inc_d) (a normal hit now), monster(y)
//   (world height)
#include "stage/StageProbes.h"

#include "combat/CsBullet.h"
#include "engine/World.h"
#include "stage/CsStageManager.h"
#include "stage/CsStageMonster.h"

namespace {

// Answers named queries about the running stage and its monster. Both readers look the stage up
// afresh on each query, and the monster is reached through the stage, so nothing is cached between
// queries. A missing component and an unknown name both give nullopt, which keeps them apart from
// a genuine zero or false.
CsStageManager* liveStage(eng::World& w) { return w.findComponent<CsStageManager>(false); }

}  // namespace

void registerStageProbes(eng::Probes& probes) {
  using Value = eng::ProbeValue;
  // The lambda captures nothing and receives the world with each query, so no pointer to a stage
  // is kept when the scene is replaced.
  probes.addReader("stage", [](eng::World& w, const std::string& arg) -> std::optional<Value> {
    CsStageManager* s = liveStage(w);
    if (!s) return std::nullopt;
    if (arg == "isloading") return Value::flag(s->isloading);
    if (arg == "playing") return Value::flag(s->playing);
    if (arg == "press") return Value::flag(s->press);
    if (arg == "autoTime") return Value::real(s->autoTime);
    if (arg == "pressTime") return Value::real(s->pressTime);
    if (arg == "_pat1") return Value::flag(s->_pat1);
    if (arg == "_pat2") return Value::flag(s->_pat2);
    if (arg == "_pat3") return Value::flag(s->_pat3);
    if (arg == "_pat1Time") return Value::real(s->_pat1Time);
    if (arg == "_pat2Time") return Value::real(s->_pat2Time);
    if (arg == "_pat3Time") return Value::real(s->_pat3Time);
    if (arg == "SceneName") return Value::text(s->SceneName);
    if (arg == "adsTpye") return Value::integer(s->adsTpye);
    if (arg == "ReinGold") return Value::integer(s->ReinGold);
    // Asked through a method, unlike the plain fields above.
    if (arg == "credits") return Value::flag(s->creditsOnArrival());
    if (arg == "bullets") return Value::integer(liveCount(s->bullets));
    if (arg == "effects") return Value::integer(liveCount(s->effects));
    if (arg == "hud_texts") return Value::integer(liveCount(s->hud_texts));
    if (arg == "onPanel") return Value::integer(liveCount(s->onPanel));
    if (arg == "inflight") {
      int64_t n = 0;
      // Flying projectiles are found by walking the world's objects. An object counts if it is not
      // destroyed, is active, belongs to the current scene and carries a CsBullet that points to
      // this very stage. With three such bullets, one inactive and one tied to another stage, the
      // answer is 3.
      for (eng::GameObject* o : w.objects())
        if (!o->destroyed() && o->activeInHierarchy() && o->sceneId() == w.sceneId())
          if (auto* b = o->getComponent<CsBullet>(); b && b->csStage.get() == s) ++n;
      return Value::integer(n);
    }
    // A misspelt name ends up here and yields no value instead of a misleading 0.
    return std::nullopt;
  });
  probes.addReader("monster", [](eng::World& w, const std::string& arg) -> std::optional<Value> {
    CsStageManager* s = liveStage(w);
    // Without a stage there is no monster to ask, so the null stage is caught before csMonster is
    // read.
    CsStageMonster* m = s ? s->csMonster.get() : nullptr;
    if (!m) return std::nullopt;
    if (arg == "MonsterHP") return Value::integer(m->MonsterHP);
    if (arg == "defaultHP") return Value::integer(m->defaultHP);
    if (arg == "healingHP") return Value::integer(m->healingHP);
    if (arg == "skin") return Value::integer(m->skin);
    if (arg == "c") return Value::integer(m->c);
    if (arg == "healingTime") return Value::real(m->healingTime);
    if (arg == "end") return Value::flag(m->end);
    // A monster without a slider reads 0.0, the same as a slider whose value is zero; MonsterHP
    // tells the two apart.
    if (arg == "bar") return Value::real(m->slider ? m->slider->value : 0.0);
    if (arg == "HpText") return Value::integer(liveCount(m->HpText));
    if (arg == "HpMove") return Value::integer(liveCount(m->HpMove));
    // Calls the damage method at the time of the query, whereas MonsterHP and its neighbours are
    // stored values.
    if (arg == "inc_d") return Value::integer(m->inc_d());
    // Taken in world space, the same space from which StageEnding reads the monster's position
    // before sinking it.
    if (arg == "y") return Value::real(m->gameObject()->worldPosition().y);
    return std::nullopt;
  });
}
