// The boss dungeon: start-up, the fight loop, the shot at the boss, failure, the
// clear sequence and the way back to the planet field.
#include "boss/CsBossManager.h"

#include <algorithm>

#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "boss/CsBoss.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Tween.h"

namespace {
constexpr int kPoolSize = 50;
constexpr float kSinkY = -6.5f;
constexpr float kSinkSeconds = 5.0f;

// A boss count or number read from the record, clamped into a list of `n` entries.
size_t clampIndex(int64_t i, size_t n) {
  if (n == 0) return 0;
  return static_cast<size_t>(std::clamp<int64_t>(i, 0, static_cast<int64_t>(n) - 1));
}
}  // namespace

CsBossManager::CsBossManager() : CsPlayController(PlayRole::Boss) {
  bindOp("LoadScene", [this](std::string_view) { LoadScene(); });
  bindOp("BossClear", [this](std::string_view) { BossClear(); });
  bindOp("BossFail", [this](std::string_view) { BossFail(); });
  bindOp("Ad", [this](std::string_view) { Ad(); });
}

void CsBossManager::start() {
  createItem();
  playerSetting();
  BossSetting();
  BuffMarkSetting();
  putAura();
  Manager* m = Manager::of(world());
  if (m) m->bgmPlay(1);
  if (m) adMob = m->adMob;
  if (AdMobManager* a = adMob.get()) a->BM = this;
}

void CsBossManager::createItem() {
  takeHudTexts(hudform.get());
  buildEffects(effect, effectform.get(), kPoolSize);
  const Manager* m = Manager::of(world());
  const int32_t worn = m ? m->user.wearBullet : 0;
  if (bullests.empty()) return;
  // a worn number outside the list wears the first, as in the field and the stage
  const size_t skin = indexOr0(worn, bullests.size());
  buildBullets(bullests[skin], bulletform.get(), kPoolSize, static_cast<int32_t>(skin));
}

void CsBossManager::playerSetting() {
  const Manager* m = Manager::of(world());
  if (players.empty()) return;
  const eng::Prefab& tpl = players[indexOr0(m ? m->user.wearAvater : 0, players.size())];
  eng::GameObject* o = world().instantiate(tpl);
  if (!o) return;
  // the clone keeps the template's rotation; only its place is this scene's
  o->setWorldPosition(playerPosition);
  csPlayer = o->getComponent<CsPlayer>();
}

void CsBossManager::BossSetting() {
  Manager* m = Manager::of(world());
  const int64_t count = m ? m->user.bossCount : 0;
  topBoss.clear();
  if (eng::GameObject* top = topform.get())
    for (eng::GameObject* ch : top->children()) topBoss.emplace_back(ch);
  // the markers of the bosses already beaten (all of them once every boss is down)
  const size_t beaten = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(topBoss.size())));
  for (size_t i = 0; i < beaten; ++i)
    if (eng::GameObject* mk = topBoss[i].get()) mk->setActive(true);

  // A stored count past the last boss leaves nothing to fight: the dungeon says so
  // and lets the player go home. A count below 0 fights the first boss.
  if (count >= static_cast<int64_t>(BossList.size())) {
    bossNumber = -1;
    playing = false;
    if (eng::GameObject* panel = allClearPanel.get()) panel->setActive(true);
    return;
  }
  const size_t n = clampIndex(count, BossList.size());
  eng::GameObject* bo = BossList[n].get();
  if (!bo) {
    bossNumber = -1;
    playing = false;
    return;
  }
  bossNumber = static_cast<int32_t>(n);
  CsBoss* boss = bo->getComponent<CsBoss>();
  csBoss = boss;
  if (boss && m) boss->planetHP = rowAt(m->UserBoss.r, static_cast<int64_t>(n)).hp;
  if (eng::GameObject* g = effectgroup.get()) g->setParent(bo, true);
  bo->setActive(true);
}

void CsBossManager::BuffMarkSetting() { ads::showBuffMarks(buffMarks); }

void CsBossManager::putAura() {
  const Manager* m = Manager::of(world());
  const int32_t worn = m ? m->user.putAura : 0;
  if (worn == 0) return;
  for (size_t i = 0; i < auras.size(); ++i)
    if (eng::GameObject* a = auras[i].get()) a->setActive(static_cast<int64_t>(worn) == static_cast<int64_t>(i) + 1);
}

void CsBossManager::update() {
  if (!playing) return;
  const float dt = world().deltaTime();
  autoTime += dt;
  BossTime -= dt;
  if (autoTime >= 3.0f) attack();
  holdFireStep(dt);
  if (eng::Slider* s = sliderTime.get()) s->value = defaultTime > 0 ? BossTime / defaultTime : 0.0f;
  if (BossTime <= 0) {
    BossFail();
    // the fight has ended: the record's timers stand still from here
    return;
  }
  admobCount();
}

void CsBossManager::pressButton() {
  if (!playing) return;
  CsPlayController::pressButton();
}

void CsBossManager::attack() {
  autoTime = 0;
  pressTime = 0;
  if (bulletPoints.empty() || bossPoints.empty()) return;
  const int a = world().random().range(0, static_cast<int>(bulletPoints.size()));
  const int bi = world().random().range(0, static_cast<int>(bossPoints.size()));
  eng::GameObject* muzzle = bulletPoints[static_cast<size_t>(a)].get();
  eng::GameObject* aim = bossPoints[static_cast<size_t>(bi)].get();
  if (!muzzle || !aim) return;
  muzzle->setWorldRotationZ(eng::aimAngle(muzzle->worldPosition(), aim->worldPosition()));
  // placed by the muzzle's local position under the projectiles' parent
  eng::GameObject* parent = bulletform.get();
  const eng::Vec3 at = parent ? parent->transformPoint(muzzle->localPosition) : muzzle->localPosition;
  launchBullet(at, muzzle->worldRotationZ());
  if (CsPlayer* pl = csPlayer.get()) pl->attack();
}

void CsBossManager::BossFail() {
  if (Manager* m = Manager::of(world())) {
    m->user.bossTime = ads::kLockSeconds;
    // the page counts each lost fight once, however the fight ended
    if (playing) m->stats.fightLost();
    m->SaveUserInfo();
  }
  playing = false;
  if (eng::GameObject* f = failPanel.get()) f->setActive(true);
}

void CsBossManager::BossClear() {
  Manager* m = Manager::of(world());
  if (m && !topBoss.empty()) {
    const size_t i = clampIndex(bossNumber >= 0 ? bossNumber : m->user.bossCount, topBoss.size());
    if (eng::GameObject* mk = topBoss[i].get()) mk->setActive(true);
  }
  if (eng::Button* h = homebutton.get()) h->interactable = false;
  startCoroutine(BossDown(), "CsBossManager.BossDown");
}

eng::Task CsBossManager::BossDown() {
  CsBoss* boss = csBoss.get();
  eng::GameObject* bo = boss ? boss->gameObject() : nullptr;
  if (bo) {
    const eng::Vec3 from = bo->worldPosition();
    eng::Tween sink = eng::doMove(bo, {from.x, kSinkY, from.z}, kSinkSeconds);
    sink.setEase(eng::Ease::Linear);
    co_await eng::tweenDone(sink);
  }
  if (CsBoss* b = csBoss.get()) {
    b->end = false;
    b->gameObject()->setActive(false);
  }
  Manager* m = Manager::of(world());
  if (!m) co_return;
  userInfo& u = m->user;
  // the pictures of the boss just beaten, before the count is raised
  const int64_t n = bossNumber >= 0 ? bossNumber : u.bossCount;
  if (eng::Image* pi = p.get(); pi && !pSprites.empty()) pi->sprite = pSprites[clampIndex(n, pSprites.size())];
  if (eng::Image* bi = b.get(); bi && !bSprites.empty()) {
    bi->sprite = bSprites[clampIndex(n, bSprites.size())];
    bi->setNativeSize();
  }
  // the boss fought is beaten: a record whose count went below 0 comes back in line
  u.bossCount = static_cast<int32_t>(std::max<int64_t>(u.bossCount, n) + 1);
  for (int a : {2, 7, 10, 12, 15, 17, 19, 20}) m->achievement(a);
  m->leaderboard01();
  u.bossTime = ads::kLockSeconds;
  m->SaveUserInfo();
  if (eng::GameObject* cp = CelarPanel.get()) cp->setActive(true);
}

void CsBossManager::LoadScene() {
  if (eng::GameObject* l = loading.get()) l->setActive(true);
  Manager* m = Manager::of(world());
  if (m && m->user.adTime <= 0) {
    if (AdMobManager* a = adMob.get()) {
      a->showInterstitialAd();
      return;
    }
    // without the bridge its completion step runs here, to the same effect
    Ad();
    m->user.adTime = ads::kLockSeconds;
    m->SaveUserInfo();
    return;
  }
  startCoroutine(loadScene(), "CsBossManager.loadScene");
}

void CsBossManager::Ad() { startCoroutine(loadScene(), "CsBossManager.loadScene"); }

eng::Task CsBossManager::loadScene() {
  co_await eng::nextFrame();
  auto op = world().loadSceneAsync("Game");
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

void CsBossManager::admobCount() { ads::admobCountBoss(world(), buffMarks, world().deltaTime()); }
