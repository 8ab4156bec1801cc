// The planet field's shot, the home planet's shake and burn, planet spawning and
// explosions.
#include <cmath>

#include "combat/CsPlayer.h"
#include "combat/Shake.h"
#include "core/Manager.h"
#include "engine/Random.h"
#include "field/CsGameManager.h"
#include "field/FieldRules.h"

std::vector<eng::Ref<eng::GameObject>>* CsGameManager::planetPool(int kind) {
  switch (kind) {
    case 1: return &planets_1;
    case 2: return &planets_2;
    case 3: return &planets_3;
    case 4: return &planets_4;
    case 5: return &planets_5;
    default: return nullptr;
  }
}

std::vector<eng::Ref<eng::GameObject>>* CsGameManager::explosionPool(int kind) {
  switch (kind) {
    case 1: return &explosions_1;
    case 2: return &explosions_2;
    case 3: return &explosions_3;
    case 4: return &explosions_4;
    case 5: return &explosions_5;
    default: return nullptr;
  }
}

namespace {
// The random draw of an index into a list; the list must not be empty.
size_t drawIndex(eng::Random& random, size_t size) { return static_cast<size_t>(random.range(0, static_cast<int>(size))); }

// Drops links to objects that no longer exist from the front of a pool.
void dropDeadFront(std::vector<eng::Ref<eng::GameObject>>& pool) {
  while (!pool.empty() && !pool.front()) pool.erase(pool.begin());
}
}  // namespace

// --- the shot ---

void CsGameManager::attack() {
  autoTime = 0.0f;
  pressTime = 0.0f;
  if (bulletPoints.empty() || spawnPoints.empty()) return;
  // muzzle first, then the aim point
  eng::GameObject* muzzle = bulletPoints[drawIndex(world().random(), bulletPoints.size())].get();
  eng::GameObject* aim = spawnPoints[drawIndex(world().random(), spawnPoints.size())].get();
  if (!muzzle || !aim) return;
  const eng::Vec3 from = muzzle->worldPosition();
  muzzle->setWorldRotationZ(eng::aimAngle(from, aim->worldPosition()));
  // with every projectile in flight the shot is skipped
  if (!launchBullet(from, muzzle->worldRotationZ())) return;
  if (CsPlayer* p = csPlayer.get()) p->attack();
}

// --- the home planet struck ---

void CsGameManager::Shake() {
  originPosition = {-6.95f, -4.6f, 0.0f};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  combat::startShake(*this, planetSprite.get(), &originPosition, &shake_intensity, &shake_decay,
                     "CsGameManager.shake");
  if (!_boolFire) startCoroutine(burn(), "CsGameManager.burn");
}

void CsGameManager::_fire() { Shake(); }

eng::Task CsGameManager::burn() {
  _boolFire = true;
  for (auto& s : spr)
    if (eng::SpriteRenderer* r = s.get()) {
      r->color = {1, 1, 1, 1};
      r->gameObject()->setActive(true);
    }
  co_await eng::seconds(1.0f);
  for (auto& s : spr)
    if (eng::SpriteRenderer* r = s.get()) eng::doColor(r, eng::Color{1, 1, 1, 0}, 0.5f);
  co_await eng::seconds(0.5f);
  for (auto& s : spr)
    if (eng::SpriteRenderer* r = s.get()) r->gameObject()->setActive(false);
  _boolFire = false;
}

// --- planets ---

void CsGameManager::createPlanet() {
  Manager* m = Manager::of(world());
  // the next spawn is scheduled first, so that nothing below can stop the spawning
  invokeAfter(kSpawnSeconds, [this] { createPlanet(); }, "createPlanet");
  if (!m) return;
  userInfo& u = m->user;
  const int kind = field::chooseSpawnKind(u);
  std::vector<eng::Ref<eng::GameObject>>* pool = planetPool(kind);
  dropDeadFront(*pool);
  // every planet of that kind in flight: this spawn is skipped, the kills stay
  if (pool->empty() || spawnPoints.empty() || recallPoints.empty()) return;
  field::spendSpawnCounters(u, kind);
  eng::GameObject* spawn = spawnPoints[drawIndex(world().random(), spawnPoints.size())].get();
  eng::GameObject* recall = recallPoints[drawIndex(world().random(), recallPoints.size())].get();
  eng::GameObject* planet = pool->front().get();
  if (!spawn || !recall) return;
  planet->setWorldPosition(spawn->worldPosition());
  planet->setWorldRotationZ(eng::aimAngle(planet->worldPosition(), recall->worldPosition()));
  pool->erase(pool->begin());
  planet->setActive(true);
}

void CsGameManager::explosion(eng::Vec3 position, int32_t n) {
  std::vector<eng::Ref<eng::GameObject>>* pool = explosionPool(n + 1);
  if (!pool) return;
  dropDeadFront(*pool);
  if (pool->empty()) return;
  eng::GameObject* e = pool->front().get();
  e->setWorldPosition(position);
  e->setActive(true);
  pool->erase(pool->begin());
}
