// The planet field's scenario readers:
//   count(planets_1) .. count(planets_5), count(explosions_1) .. count(explosions_5),
//   count(onPanel)                                                     free objects
//   count(bullets), count(effects), count(hud_texts)   the same in every play scene
//   inflight(planets_1) .. inflight(planets_5), inflight(bullets)       active ones
//   field(isloading), field(press), field(autoTime), field(pressTime),
//   field(_rein1Time) .. field(_rein3Time), field(_boolFire), field(SceneName),
//   field(adsTpye)
#include "field/FieldProbes.h"

#include "field/CsGameManager.h"
#include "engine/World.h"

namespace {

// When this gives null, "field" and the field's own pools in "count" answer nullopt, so a scenario
// can tell a missing planet field from an empty pool.
CsGameManager* liveField(eng::World& w) { return w.findComponent<CsGameManager>(false); }
// The live play-scene controller of any scene (its shared pools).
CsPlayController* livePlay(eng::World& w) { return w.findComponent<CsPlayController>(false); }

// The length is tested before the digit is read, so name[8] and name[11] exist. The digit itself
// is judged by planetPool and explosionPool: "planets_3" gives kind 3, while "planets_7" or
// "planets_x" falls to their default case and gives null.
std::vector<eng::Ref<eng::GameObject>>* objectPool(CsGameManager& g, const std::string& name) {
  if (name.size() == 9 && name.rfind("planets_", 0) == 0) return g.planetPool(name[8] - '0');
  if (name.size() == 12 && name.rfind("explosions_", 0) == 0) return g.explosionPool(name[11] - '0');
  if (name == "onPanel") return &g.onPanel;
  return nullptr;
}

}  // namespace

void registerFieldProbes(eng::Probes& probes) {
  using Value = eng::ProbeValue;
  probes.addReader("count", [](eng::World& w, const std::string& arg) -> std::optional<Value> {
    // the shared pools of whichever play scene runs
    if (CsPlayController* c = livePlay(w)) {
      // These three names are answered before the planet field is looked for, so they work without
      // one; other names fall through to the field's pools.
      if (arg == "hud_texts") return Value::integer(liveCount(c->hud_texts));
      if (arg == "bullets") return Value::integer(liveCount(c->bullets));
      if (arg == "effects") return Value::integer(liveCount(c->effects));
    }
    CsGameManager* g = liveField(w);
    if (!g) return std::nullopt;
    if (auto* pool = objectPool(*g, arg)) return Value::integer(liveCount(*pool));
    return std::nullopt;
  });
  probes.addReader("inflight", [](eng::World& w, const std::string& arg) -> std::optional<Value> {
    std::string name;
    // The digit is copied unchecked: "planets_3" looks for objects named "planet3", and a name
    // that no object bears counts 0 instead of giving nullopt.
    if (arg.size() == 9 && arg.rfind("planets_", 0) == 0) name = std::string("planet") + arg[8];
    else if (arg == "bullets") name = "bullet";
    else return std::nullopt;
    int64_t n = 0;
    // The search goes by object name, so objects whose scene id differs from the world's current
    // one are left out of the sum.
    for (eng::GameObject* o : w.findAll(name, false)) n += o->sceneId() == w.sceneId() ? 1 : 0;
    return Value::integer(n);
  });
  probes.addReader("field", [](eng::World& w, const std::string& arg) -> std::optional<Value> {
    CsGameManager* g = liveField(w);
    if (!g) return std::nullopt;
    if (arg == "isloading") return Value::flag(g->isloading);
    if (arg == "press") return Value::flag(g->press);
    if (arg == "autoTime") return Value::real(g->autoTime);
    // attack() sets this and autoTime back to 0 before it looks for a muzzle, so both restart even
    // when no shot leaves.
    if (arg == "pressTime") return Value::real(g->pressTime);
    if (arg == "_rein1Time") return Value::real(g->_rein1Time);
    if (arg == "_rein2Time") return Value::real(g->_rein2Time);
    if (arg == "_rein3Time") return Value::real(g->_rein3Time);
    // True from the start of burn() until its two waits are over, 1.0 s + 0.5 s; Shake() starts no
    // second burn meanwhile.
    if (arg == "_boolFire") return Value::flag(g->_boolFire);
    if (arg == "SceneName") return Value::text(g->SceneName);
    if (arg == "adsTpye") return Value::integer(g->adsTpye);
    return std::nullopt;
  });
}
