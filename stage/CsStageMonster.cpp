// The stage monster: set-up, hits, regeneration and its rising numbers, death with
// leather and relics, the hit shake, and the last monster's shaking, bursting end.
#include "stage/CsStageMonster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/Shake.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "stage/CsStageManager.h"
#include "stage/StageRules.h"

namespace {
// In-out "back" easing: a little pull before the start and past the end.
float inOutBack(float t) {
  // The curve leaves the 0 to 1 range on both sides: t = 0.25 gives about -0.1 and t = 0.75 about
  // 1.1, so a caller that needs a fraction has to clamp it.
  constexpr float c2 = 1.70158f * 1.525f;
  if (t < 0.5f) {
    const float x = 2.0f * t;
    return x * x * ((c2 + 1.0f) * x - c2) * 0.5f;
  }
  const float x = 2.0f * t - 2.0f;
  return (x * x * ((c2 + 1.0f) * x + c2) + 2.0f) * 0.5f;
}

int32_t roll100(eng::Random& random) { return random.range(1, 101); }
}  // namespace

CsStageMonster::CsStageMonster() {
  bindOp("setup", [this](std::string_view) { setup(); });
  bindOp("Shake", [this](std::string_view) { Shake(); });
  bindOp("GetRelic", [this](std::string_view) { GetRelic(); });
  bindOp("HPUP", [this](std::string_view) { HPUP(); });
  bindOp("HPOnComplete", [this](std::string_view) { HPOnComplete(); });
  bindOp("HPcount", [this](std::string_view) { HPcount(); });
  bindOp("ShakeEnd", [this](std::string_view) { ShakeEnd(); });
}

void CsStageMonster::start() {
  // Only children that carry a Text join the pool. HPTextMove takes from its front and
  // HPOnComplete puts back at its end.
  if (eng::GameObject* h = hudform.get())
    for (eng::GameObject* ch : h->children())
      if (auto* t = ch->getComponent<eng::Text>()) HpText.emplace_back(t);
  if (eng::GameObject* e = effectform.get()) {
    for (eng::GameObject* ch : e->children()) effects.emplace_back(ch);
    // the bursts follow the monster as it sinks
    e->setParent(gameObject(), true);
  }
}

void CsStageMonster::update() {
  CsStageManager* s = csStage.get();
  if (!s || !s->playing) return;
  healingTime += world().deltaTime();
  // The timer restarts from zero instead of keeping the excess, so one long frame heals once,
  // however much time it covered.
  if (healingTime >= stage::kHealSeconds) {
    healingTime = 0.0f;
    HPUP();
  }
}

// --- a stage's monster ---

void CsStageMonster::setup() {
  Manager* m = Manager::of(world());
  if (!m) return;
  const userInfo& u = m->user;
  const user_Monster& row = rowAt(m->UserMonster.r, u._stageCount);
  skin = row.skin;
  MonsterHP = defaultHP = row.hp;
  healingHP = stage::healingOf(row.hp);
  healingTime = 0.0f;

  const size_t k = static_cast<size_t>(stage::monsterGroup(u._stageCount));
  if (eng::SpriteRenderer* r = spr.get()) r->sprite = MonsterSpr[k];
  if (eng::Slider* sl = slider.get()) sl->gameObject()->localPosition = MonsterVetor[k];
  if (eng::Collider* b = box.get()) {
    b->offset = {BoxPos[k].x, BoxPos[k].y};
    b->size = {BoxSize[k].x, BoxSize[k].y};
  }

  if (u._pat2 > 0) {
    const int64_t d = stage::openingStrike(u._pat2, rowAt(m->UserPat.r, u._pat2).pat2, defaultHP);
    MonsterHP = stage::subSaturating(MonsterHP, d);
    if (CsStageManager* s = csStage.get()) s->Hud_On(MonsterVetor[k], d, 3);
  }
  refreshBar();
}

void CsStageMonster::refreshBar() {
  eng::Slider* sl = slider.get();
  // The division is done in double, since health is a 64-bit count; 250 left of 1000 gives 0.25.
  if (!sl) return;
  // a table row without health has nothing to show
  sl->value = defaultHP > 0 ? static_cast<float>(static_cast<double>(MonsterHP) / static_cast<double>(defaultHP)) : 0.0f;
}

// --- damage ---

int64_t CsStageMonster::inc_d() {
  const Manager* m = Manager::of(world());
  if (!m) return 0;
  return stage::normalDamage(stage::stageAttack(m->user, m->UserReinforce, m->UserPat, PelicPower));
}

int64_t CsStageMonster::per_d() {
  const Manager* m = Manager::of(world());
  if (!m) return 0;
  const stage::StageAttack t = stage::stageAttack(m->user, m->UserReinforce, m->UserPat, PelicPower);
  const int64_t base = stage::criticalBase(stage::normalDamage(t), t.probability);
  const combat::Hit h = combat::applyAura(base, t.putAura, roll100(world().random()));
  if (h.c == 2) c = 2;
  return h.damage;
}

void CsStageMonster::onTriggerEnter(eng::Collider& other) {
  eng::GameObject* hitter = other.gameObject();
  if (hitter->tag != "bullet") return;
  CsStageManager* s = csStage.get();
  const Manager* m = Manager::of(world());
  if (!s || !s->playing || !m) return;
  eng::GameObject* projectile = hitter->parent();
  const eng::Vec3 at = (projectile ? projectile : hitter)->worldPosition();

  const int32_t r = roll100(world().random());
  const float p = rowAt(m->UserReinforce.r, m->user._per).percent;
  int64_t damage = 0;
  if (stage::isCritical(p, r)) {
    c = 1;
    damage = per_d();
  } else {
    c = 0;
    damage = inc_d();
  }
  MonsterHP = stage::subSaturating(MonsterHP, damage);
  s->Hud_On(at, damage, c);
  Shake();
  HPcount();
  s->effectActiveIn(at);
  // stage projectiles stop at the monster: one hit each
  if (projectile) s->returnBullet(projectile);
  refreshBar();
}

// --- regeneration ---

void CsStageMonster::HPUP() {
  // A full step is taken only if it stays below full health. Otherwise health is topped up and the
  // number shows the real gain: 990 of 1000 with a step of 30 shows 10, and at full health nothing
  // rises.
  if (combat::addSaturating(MonsterHP, healingHP) < defaultHP) {
    MonsterHP += healingHP;
    HPTextMove(healingHP);
  } else {
    const int64_t raise = stage::subSaturating(defaultHP, MonsterHP);
    MonsterHP = defaultHP;
    if (raise >= 1) HPTextMove(raise);
  }
  refreshBar();
}

void CsStageMonster::HPTextMove(int64_t hh) {
  eng::Text* t = nullptr;
  while (!HpText.empty() && !t) {
    t = HpText.front().get();
    HpText.erase(HpText.begin());
  }
  // every text still in flight: the health is regained all the same
  if (!t) return;
  HpMove.emplace_back(t);
  eng::GameObject* o = t->gameObject();
  o->setActive(true);
  const Manager* m = Manager::of(world());
  t->text = "+ " + (m ? m->counterText(hh) : eng::formatGrouped(hh));
  t->color = {40.0f / 255.0f, 1.0f, 0.0f, 1.0f};
  eng::doLocalMoveY(o, kHealRise, kHealTextSeconds).setEase(eng::Ease::Linear);
  const eng::Ref<eng::Text> ref(t);
  const eng::Ref<CsStageMonster> self(this);
  world().tweens()
      .add(t, kHealTextSeconds,
           [ref](float e) {
             if (eng::Text* p = ref.get()) p->color.a = std::clamp(1.0f - inOutBack(e), 0.0f, 1.0f);
           })
      .setEase(eng::Ease::Linear)
      .onComplete([self] {
        if (CsStageMonster* mo = self.get()) mo->HPOnComplete();
      });
}

void CsStageMonster::HPOnComplete() {
  // The step is also bound as an operation, so it can be called with no text in flight.
  if (HpMove.empty()) return;
  // the latest text to rise goes back first
  const eng::Ref<eng::Text> back = HpMove.back();
  HpMove.pop_back();
  eng::Text* t = back.get();
  if (!t) return;
  HpText.emplace_back(t);
  t->gameObject()->setActive(false);
  // Back to the resting place, so the next rise starts from the same point.
  t->gameObject()->localPosition = {0, 0, 0};
}

// --- death ---

void CsStageMonster::GetRelic() {
  if (Manager* m = Manager::of(world())) stage::grantRelic(m->user);
}

void CsStageMonster::HPcount() {
  CsStageManager* s = csStage.get();
  Manager* m = Manager::of(world());
  if (!s || !m || !s->playing || MonsterHP > 0) return;
  userInfo& u = m->user;
  if (u._stageCount == stage::kLastStage) {
    eng::playSound(world(), eng::Sfx::BossDefeated);
    ShakeEnd();
    u._stageCount = stage::kLadderCleared;
    m->leaderboard02();
    m->SaveUserInfo();
    return;
  }
  killBurst(static_cast<size_t>(stage::monsterGroup(u._stageCount)));
  eng::playSound(world(), eng::Sfx::StageCleared);
  GetRelic();
  if (u._stageCount < std::numeric_limits<int32_t>::max()) u._stageCount += 1;
  const int64_t leather = stage::leatherReward(skin, rowAt(m->UserPat.r, u._pat3).pat3);
  m->leaderboard02();
  u.skin = combat::addSaturating(u.skin, leather);
  m->stats.leatherPaid(leather);
  m->SaveUserInfo();
  s->SetupMonster();
}

void CsStageMonster::killBurst(size_t k) {
  if (k >= BoxPos.size()) return;
  // spread over the body the box covers, each started afresh
  const eng::Vec3 centre = BoxPos[k];
  // The spots are scaled to 0.3 of the box: for a box 2 wide and 4 high, spot (-1, 0.6) lands 0.6
  // left of the centre and 0.72 above it.
  const eng::Vec3 half = BoxSize[k] * 0.3f;
  static constexpr eng::Vec3 kSpots[4] = {{0, 0, 0}, {-1, 0.6f, 0}, {1, 0.3f, 0}, {0.2f, -0.8f, 0}};
  for (size_t i = 0; i < killBursts.size(); ++i) {
    eng::GameObject* b = killBursts[i].get();
    if (!b) continue;
    // A fifth burst would reuse the first spot.
    const eng::Vec3 spot = kSpots[i % 4];
    b->localPosition = {centre.x + spot.x * half.x, centre.y + spot.y * half.y, 0};
    b->setActive(false);
    b->setActive(true);
  }
}

// --- shakes ---

void CsStageMonster::Shake() {
  // Each hit restarts the shake at full strength. The running shake works on these fields through
  // pointers, and the final shake uses the same ones.
  originPosition = {0, 0, 0};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  combat::startShake(*this, mon.get(), &originPosition, &shake_intensity, &shake_decay, "CsStageMonster.shake");
}

void CsStageMonster::ShakeEnd() {
  if (CsStageManager* s = csStage.get()) s->Ending();
  if (eng::Slider* sl = slider.get()) sl->gameObject()->setActive(false);
  originPosition = {0, 0, 0};
  shake_decay = 0.002f;
  shake_intensity = shake_default;
  startCoroutine(boom(), "CsStageMonster.boom");
  // Clearing `end` stops the cycle: shakeEnd calls back here when its shake is spent, and each
  // round calls Ending again.
  if (end) startCoroutine(shakeEnd(), "CsStageMonster.shakeEnd");
}

eng::Task CsStageMonster::boom() {
  for (size_t i = 0; i < effects.size(); ++i) {
    // The wait comes before every burst but the first, so five effects start over 0.2 s.
    if (i > 0) co_await eng::seconds(kBurstGap);
    if (eng::GameObject* e = effects[i].get()) e->setActive(true);
  }
}

eng::Task CsStageMonster::shakeEnd() {
  bool shook = false;
  while (shake_intensity > 0) {
    if (eng::GameObject* t = mon.get()) t->localPosition = originPosition + world().random().insideUnitSphere() * shake_intensity;
    shake_intensity -= shake_decay;
    shook = true;
    co_await eng::nextFrame();
  }
  if (eng::GameObject* t = mon.get()) t->localPosition = originPosition;
  // a shake with nothing to spend still waits a frame, so the final death cannot
  // repeat itself within one frame
  if (!shook) co_await eng::nextFrame();
  ShakeEnd();
}
