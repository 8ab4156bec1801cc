// A boss's hits, damage, hit-point bar and its death: the explosion, the burst
// chain and the repeating death shake.
#include "boss/CsBoss.h"

#include "boss/CsBossManager.h"
#include "combat/Damage.h"
#include "combat/Shake.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Random.h"

namespace {
combat::AttackTerms termsNow(eng::World& w) {
  Manager* m = Manager::of(w);
  if (!m) return {};
  return combat::attackTerms(m->user, m->UserReinforce);
}
int32_t roll100(eng::Random& random) { return random.range(1, 101); }
}  // namespace

CsBoss::CsBoss() = default;

void CsBoss::onEnable() {
  // the first activation takes the hit points the controller has just set
  if (!firstEnable_) return;
  firstEnable_ = false;
  defaultHP = planetHP;
  effects.clear();
  if (eng::GameObject* f = effectform.get())
    for (eng::GameObject* ch : f->children()) effects.emplace_back(ch);
}

int64_t CsBoss::inc_d() const {
  const combat::AttackTerms t = termsNow(world());
  return combat::normalDamage(t.increase, t.achieved);
}

int64_t CsBoss::per_d() {
  const combat::AttackTerms t = termsNow(world());
  const int64_t base = combat::criticalBase(combat::normalDamage(t.increase, t.achieved), t.probability);
  const combat::Hit h = combat::applyAura(base, t.putAura, roll100(world().random()));
  if (h.c == 2) c = 2;
  return h.damage;
}

void CsBoss::onTriggerEnter(eng::Collider& other) {
  eng::GameObject* hitter = other.gameObject();
  if (hitter->tag != "bullet") return;
  CsBossManager* m = csBoss.get();
  if (!m || !m->playing) return;
  const int32_t r = roll100(world().random());
  int64_t d = 0;
  if (combat::isCritical(termsNow(world()).percent, r)) {
    c = 1;
    d = per_d();
  } else {
    c = 0;
    d = inc_d();
  }
  // hit points near either end of the range stop there instead of wrapping
  planetHP = combat::subSaturating(planetHP, d);
  const eng::Vec3 at = hitter->worldPosition();
  m->Hud_On(at, d, c);
  Shake();
  HPcount();
  m->effectActiveIn(at);
  // projectiles never pass through a boss
  m->returnBullet(hitter->parent());
  if (eng::Slider* s = slider.get())
    s->value = defaultHP > 0 ? static_cast<float>(planetHP) / static_cast<float>(defaultHP) : 0.0f;
}

void CsBoss::HPcount() {
  CsBossManager* m = csBoss.get();
  if (!m || !m->playing || planetHP > 0) return;
  // the fight is over: the timer stops and later hits are ignored
  m->playing = false;
  eng::playSound(world(), eng::Sfx::BossDefeated);
  if (CsBossExplosion* e = bossExplosion.get()) {
    e->csBoss = this;
    e->gameObject()->setActive(true);
  }
}

void CsBoss::Shake() {
  originPosition = {0, 0, 0};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  combat::startShake(*this, boss.get(), &originPosition, &shake_intensity, &shake_decay, "CsBoss.shake");
}

void CsBoss::End() {
  if (CsBossManager* m = csBoss.get()) m->BossClear();
  if (eng::GameObject* f = effectform.get()) f->setActive(true);
  ShakeEnd();
}

void CsBoss::ShakeEnd() {
  originPosition = {0, 0, 0};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  startCoroutine(boom(), "CsBoss.boom");
  if (end) startCoroutine(shakeEnd(), "CsBoss.shakeEnd");
}

eng::Task CsBoss::boom() {
  // copy: a burst that hides itself changes nothing in the list
  const std::vector<eng::Ref<eng::GameObject>> list = effects;
  for (const auto& e : list) {
    if (eng::GameObject* o = e.get()) o->setActive(true);
    co_await eng::seconds(kBurstStep);
  }
}

eng::Task CsBoss::shakeEnd() {
  bool waited = false;
  while (shake_intensity > 0) {
    if (eng::GameObject* t = boss.get()) t->localPosition = originPosition + world().random().insideUnitSphere() * shake_intensity;
    shake_intensity -= shake_decay;
    waited = true;
    co_await eng::nextFrame();
  }
  // a shake with no strength still takes a frame, so the chain never spins in one
  if (!waited) co_await eng::nextFrame();
  if (eng::GameObject* t = boss.get()) t->localPosition = originPosition;
  // the chain goes on until the sink clears `end` and hides the boss
  ShakeEnd();
}

CsBossExplosion::CsBossExplosion() {
  bindOp("ShakeEnd", [this](std::string_view) { ShakeEnd(); });
  bindOp("End", [this](std::string_view) { End(); });
}

void CsBossExplosion::ShakeEnd() {
  if (CsBoss* b = csBoss.get()) b->Shake();
}

void CsBossExplosion::End() {
  if (CsBoss* b = csBoss.get()) b->End();
  gameObject()->setActive(false);
}
