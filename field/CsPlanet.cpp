// Planet flight, hits, pictures, destruction and the strike on the home planet.
#include "field/CsPlanet.h"

#include "combat/Damage.h"
#include "combat/Shake.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "field/CsGameManager.h"

// Carries a pooled planet from its flight to one of two ends. A bullet's hit goes from
// onTriggerEnter, which works out the damage, through takeHit to SpriteChange, which shows the
// wear or calls destroyed once no hit points are left. A planet that reaches the strike limits
// goes through OnSetActive instead and shakes the home planet. Both ends put the object back in
// the pool of its kind and meet in resetToPool, which readies it for its next flight.
CsPlanet::CsPlanet() {
  bindOp("SpriteChange", [this](std::string_view) { SpriteChange(); });
  bindOp("Shake", [this](std::string_view) { Shake(); });
  bindOp("OnSetActive", [this](std::string_view) { OnSetActive(); });
}

void CsPlanet::start() {
  // The full value is kept because hits lower planetHP itself; resetToPool restores it from here,
  // and the three thresholds are fractions of it.
  defaultHP = planetHP;
  spin();
  percentHP[0] = combat::hpThreshold(planetHP, 0.75f);
  percentHP[1] = combat::hpThreshold(planetHP, 0.5f);
  percentHP[2] = combat::hpThreshold(planetHP, 0.25f);
}

void CsPlanet::spin() {
  eng::SpriteRenderer* r = planetSprite.get();
  if (!r) return;
  eng::GameObject* o = r->gameObject();
  const int dir = world().random().range(0, 2);
  const float z = eng::normalizeAngle(o->localRotationZ);
  // turning the other way goes to -360 - z, not z - 360
  const float to = dir == 0 ? z + 360.0f : -360.0f - z;
  spin_ = eng::doLocalRotateZ(o, to, rotateSpeed);
  spin_.setEase(eng::Ease::Linear).setLoops(-1);
}

void CsPlanet::update() {
  eng::GameObject* o = gameObject();
  // The planet flies along its own up direction, so its rotation sets its course; deltaTime keeps
  // the speed the same at any frame rate.
  o->setWorldPosition(o->worldPosition() + o->up() * (speed * world().deltaTime()));
  const eng::Vec3 p = o->worldPosition();
  // Passing either limit is enough. A strike pays no gold and adds to no count, since that happens
  // only in destroyed.
  if (p.y <= kStrikeY || p.x <= kStrikeX) OnSetActive();
}

void CsPlanet::resetToPool() {
  planetHP = defaultHP;
  // Entry 3 is the undamaged picture: SpriteChange picks only 0 to 2 and leaves the picture alone
  // above the first threshold.
  if (eng::SpriteRenderer* r = planetSprite.get()) r->sprite = planetSprites[3];
  gameObject()->setActive(false);
}

void CsPlanet::OnSetActive() {
  CsGameManager* g = csGame.get();
  if (g)
    if (auto* pool = g->planetPool(num + 1)) pool->emplace_back(gameObject());
  resetToPool();
  if (g) g->Shake();
}

int64_t CsPlanet::inc_d() const {
  const Manager* m = Manager::of(world());
  if (!m) return 0;
  const combat::AttackTerms t = combat::attackTerms(m->user, m->UserReinforce);
  return combat::normalDamage(t.increase, t.achieved);
}

int64_t CsPlanet::per_d() {
  const Manager* m = Manager::of(world());
  if (!m) return 0;
  const combat::AttackTerms t = combat::attackTerms(m->user, m->UserReinforce);
  const int64_t base = combat::criticalBase(inc_d(), t.probability);
  const combat::Hit h = combat::applyAura(base, t.putAura, world().random().range(1, 101));
  if (h.c == 2) c = 2;
  return h.damage;
}

void CsPlanet::onTriggerEnter(eng::Collider& other) {
  if (other.gameObject()->tag != "bullet") return;
  Manager* m = Manager::of(world());
  if (!m) return;
  // R1 comes first, whatever the chance
  const int32_t r1 = world().random().range(1, 101);
  const float percent = rowAt(m->UserReinforce.r, m->user._per).percent;
  int64_t damage = 0;
  if (combat::isCritical(percent, r1)) {
    c = 1;
    damage = per_d();
  } else {
    c = 0;
    damage = inc_d();
  }
  takeHit(damage, c, other.gameObject()->worldPosition());
}

void CsPlanet::takeHit(int64_t damage, int32_t marker, eng::Vec3 hitPoint) {
  planetHP = combat::subSaturating(planetHP, damage);
  CsGameManager* g = csGame.get();
  if (g) {
    const Manager* m = Manager::of(world());
    const float percent = m ? rowAt(m->UserReinforce.r, m->user._per).percent : 0.0f;
    // with a sure or impossible critical hit the number stands where the shot landed
    const bool atCollider = percent == 0.0f || percent == 100.0f;
    g->Hud_On(atCollider ? hitPoint : gameObject()->worldPosition(), damage, marker);
    g->effectActiveIn(hitPoint);
  }
  SpriteChange();
}

void CsPlanet::Shake() {
  eng::SpriteRenderer* r = planetSprite.get();
  if (!r) return;
  // startShake receives the addresses of these fields, so they are set first; each hit begins
  // again from the centre at full strength.
  originPosition = {0, 0, 0};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  combat::startShake(*this, r->gameObject(), &originPosition, &shake_intensity, &shake_decay, "CsPlanet.shake");
}

void CsPlanet::SpriteChange() {
  if (gameObject()->activeInHierarchy()) Shake();
  if (planetHP > 0) {
    eng::SpriteRenderer* r = planetSprite.get();
    if (!r) return;
    // The lowest threshold is tested first, since a value below it is below the others too. With
    // thresholds 75, 50 and 25, 40 points give picture 1 and 20 points picture 2.
    if (planetHP < percentHP[2]) {
      r->sprite = planetSprites[2];
    } else if (planetHP < percentHP[1]) {
      r->sprite = planetSprites[1];
    } else if (planetHP < percentHP[0]) {
      r->sprite = planetSprites[0];
    }
    return;
  }
  destroyed();
}

void CsPlanet::destroyed() {
  Manager* m = Manager::of(world());
  CsGameManager* g = csGame.get();
  const int kind = num + 1;
  if (g)
    if (auto* pool = g->planetPool(kind)) pool->emplace_back(gameObject());
  if (m) {
    userInfo& u = m->user;
    // counts read from a record may already sit at their type's largest value
    switch (kind) {
      case 1: combat::countUp(u.planet1); combat::countUp(u.tPlanet1); break;
      case 2: combat::countUp(u.planet2); combat::countUp(u.tPlanet2); break;
      case 3: combat::countUp(u.planet3); combat::countUp(u.tPlanet3); break;
      case 4: combat::countUp(u.planet4); combat::countUp(u.tPlanet4); break;
      case 5: combat::countUp(u.planet5); combat::countUp(u.tPlanet5); break;
      default: break;
    }
    // gold that would pass the largest 64-bit value stays there
    u.gold = combat::addSaturating(u.gold, combat::planetGold(gold, u, m->UserDimention));
    switch (kind) {
      case 1: m->achievement1(); break;
      case 2: m->achievement6(); break;
      case 3: m->achievement9(); break;
      case 4: m->achievement13(); break;
      case 5: m->achievement16(); break;
      default: break;
    }
    m->achievement3();
    m->achievement8();
    m->achievement11();
    m->achievement18();
    m->achievement20();
  }
  if (g) g->explosion(gameObject()->worldPosition(), num);
  eng::playSound(world(), eng::Sfx::Destroyed);
  resetToPool();
  if (m) m->SaveUserInfo();
}
