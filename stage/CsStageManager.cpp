// The stage's start-up, per-frame loop, opening, auras, the shot and the floating
// numbers.
#include "stage/CsStageManager.h"

#include <algorithm>

#include "ads/AdMobManager.h"
#include "ads/AdRewards.h"
#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Format.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "stage/CsStageMonster.h"
#include "stage/StageRules.h"

namespace {
void setText(const eng::Ref<eng::Text>& t, std::string s) {
  if (eng::Text* p = t.get())
    if (p->text != s) p->text = std::move(s);
}

}  // namespace

CsStageManager::CsStageManager() : CsPanelController(PlayRole::Stage, "Stage", "CsStageManager") {
  bindOperations();
}

void CsStageManager::bindOperations() {
  on("openingEnd", &CsStageManager::openingEnd);
  on("D1", &CsStageManager::D1);
  on("SetupMonster", &CsStageManager::SetupMonster);
  on("putAura", &CsStageManager::putAura);
  on("PatOpen", &CsStageManager::PatOpen);
  on("PatClose", &CsStageManager::PatClose);
  on("closePatPanel", &CsStageManager::closePatPanel);
  on("Pat1_pressDown", &CsStageManager::Pat1_pressDown);
  on("Pat1_pressUP", &CsStageManager::Pat1_pressUP);
  on("Pat2_pressDown", &CsStageManager::Pat2_pressDown);
  on("Pat2_pressUP", &CsStageManager::Pat2_pressUP);
  on("Pat3_pressDown", &CsStageManager::Pat3_pressDown);
  on("Pat3_pressUP", &CsStageManager::Pat3_pressUP);
  on("Pat1_Buy", &CsStageManager::Pat1_Buy);
  on("Pat2_Buy", &CsStageManager::Pat2_Buy);
  on("Pat3_Buy", &CsStageManager::Pat3_Buy);
  on("PatView", &CsStageManager::PatView);
  on("PutSetup", &CsStageManager::PutSetup);
  on("Rein", &CsStageManager::Rein);
  on("ReinAsk", &CsStageManager::ReinAsk);
  on("ReinSetup", &CsStageManager::ReinSetup);
  on("Ending", &CsStageManager::Ending);
  on("GameEnd", &CsStageManager::GameEnd);
}

// --- start-up ---

void CsStageManager::awake() {
  CsPanelController::awake();
  // The stage reads the balance tables afresh on every entry.
  if (Manager* m = Manager::of(world())) m->Loadxml();
}

void CsStageManager::start() {
  Manager* m = Manager::of(world());
  if (!m) return;
  userInfo& u = m->user;
  // A stage count from the save file outside the ladder: below it the climb starts
  // at stage 1, beyond the last clear it is the cleared ladder.
  u._stageCount = std::clamp<int32_t>(u._stageCount, 0, stage::kLadderCleared);
  creditsOnArrival_ = u._stageCount == stage::kLadderCleared;
  // so is a pet level below the first: such a pet has no level yet
  for (int32_t* level : {&u._pat1, &u._pat2, &u._pat3}) *level = std::max<int32_t>(*level, 0);

  u.NowStage = "Stage";
  putAura();
  buffMark1();
  buffMark2();
  SetDragThreshold();
  playerSetting();
  createItem();
  adMob = m->adMob;
  if (AdMobManager* bridge = adMob.get()) bridge->SM = this;
  m->csStage = this;
  m->bgmPlay(kMusicTrack);
  SetupMonster();
  PatView();
  if (eng::SpriteRenderer* bg = BG.get()) bg->sprite = Spr_Bg[creditsOnArrival_ ? 1 : 0];
  if (creditsOnArrival_) {
    // the player left during the sinking or the credits: the credits wait for the
    // end button, and there is no monster left to fight
    show(openingObject, false);
    showCredits();
  } else if (u._Planet == 0) {
    opening();
  } else {
    beginPlay();
    sayRebirthPaid();
  }
  if (eng::GameObject* b = Buffform.get()) b->localPosition = u.wearAvater == kWideAvatar ? kWideAvatarBuffRow : kBuffRow;
  m->SaveUserInfo();
}

void CsStageManager::beginPlay() {
  Manager* m = Manager::of(world());
  admob();
  if (m->_d2 != 1) {
    admob();
    return;
  }
  show(aloading, true);
  if (m->user.adTime > 0.0f) {
    admob();
    return;
  }
  if (AdMobManager* bridge = adMob.get()) {
    bridge->showInterstitialAd();
    return;
  }
  // without the bridge its completion step runs here, to the same effect
  m->_d2 = 0;
  m->user.adTime = ads::kLockSeconds;
  show(adsloading, false);
  admob();
  m->SaveUserInfo();
}

void CsStageManager::playerSetting() {
  const Manager* m = Manager::of(world());
  const size_t i = indexOr0(m ? m->user.wearAvater : 0, players.size());
  if (i >= players.size()) return;
  eng::GameObject* o = world().instantiate(players[i]);
  if (!o) return;
  o->setWorldPosition(kAvatarPosition);
  csPlayer = o->getComponent<CsPlayer>();
}

void CsStageManager::createItem() {
  takeHudTexts(hudform.get());
  buildEffects(effect, effectform.get(), kPoolSize);
  const Manager* m = Manager::of(world());
  const size_t skin = indexOr0(m ? m->user.wearBullet : 0, bullests.size());
  if (skin < bullests.size()) buildBullets(bullests[skin], bulletform.get(), kPoolSize, static_cast<int32_t>(skin));
}

void CsStageManager::SetupMonster() {
  if (CsStageMonster* mo = csMonster.get()) mo->setup();
}

void CsStageManager::opening() {
  show(openingObject, true);
  isloading = false;
  playing = false;
}

void CsStageManager::openingEnd() {
  Manager* m = Manager::of(world());
  if (!m) return;
  m->_d2 = 0;
  m->user._Planet = 1;
  m->SaveUserInfo();
  show(openingObject, false);
  admob();
}

// --- the per-frame loop ---

void CsStageManager::update() {
  Manager* m = Manager::of(world());
  if (!m) return;
  const float dt = world().deltaTime();
  PutSetup();
  ReinSetup();
  const userInfo& u = m->user;
  setText(goldText, m->counterText(u.gold));
  setText(skinText, m->counterText(u.skin));
  setText(stoneText, m->counterText(u.stone));
  setText(stageText, stage::stageLabel(u._stageCount));
  if (isloading) {
    // over a loading overlay the back key does nothing, and nothing else of this
    // frame runs either
    if (!backKeyStep()) return;
    autoFireStep(dt);
    ReinTextSetup();
    holdFireStep(dt);
    admobCount();
    orbit(dt);
  }
  petRepeat(1, _pat1, _pat1Time, dt);
  petRepeat(2, _pat2, _pat2Time, dt);
  petRepeat(3, _pat3, _pat3Time, dt);
}

void CsStageManager::orbit(float dt) {
  const float turn = RoteSpeed * dt;
  if (eng::GameObject* p = Patform.get()) p->localRotationZ += turn;
  for (auto& o : PatObject)
    if (eng::SpriteRenderer* r = o.get()) r->gameObject()->localRotationZ -= turn;
}

// --- auras ---

void CsStageManager::putAura() {
  const Manager* m = Manager::of(world());
  if (!m || m->user.putAura == 0) return;
  for (size_t i = 0; i < auras.size(); ++i) {
    const bool worn = static_cast<int64_t>(i) + 1 == m->user.putAura;
    show(auras[i], worn);
    if (worn && m->user.wearAvater == kWideAvatar)
      if (eng::GameObject* a = auras[i].get()) a->setWorldPosition(kWideAvatarAura);
  }
}

// --- the shot and the floating numbers ---

void CsStageManager::attack() {
  autoTime = 0.0f;
  pressTime = 0.0f;
  if (bulletPoints.empty() || spawnPoints.empty()) return;
  // muzzle first, then the aim point
  const auto draw = [this](size_t n) { return static_cast<size_t>(world().random().range(0, static_cast<int>(n))); };
  eng::GameObject* muzzle = bulletPoints[draw(bulletPoints.size())].get();
  eng::GameObject* aim = spawnPoints[draw(spawnPoints.size())].get();
  if (!muzzle || !aim) return;
  const eng::Vec3 from = muzzle->worldPosition();
  muzzle->setWorldRotationZ(eng::aimAngle(from, aim->worldPosition()));
  // with every projectile in flight the shot is skipped
  if (!launchBullet(from, muzzle->worldRotationZ())) return;
  if (CsPlayer* p = csPlayer.get()) p->attack();
}

eng::Color CsStageManager::strikeOutline() noexcept { return {1.0f, 69.0f / 255.0f, 0.0f, 1.0f}; }

void CsStageManager::Hud_On(eng::Vec3 position, int64_t d, int32_t t) {
  if (t != 3) {
    CsPlayController::Hud_On(position, d, t);
    return;
  }
  eng::Text* text = showNumber(position, d, t, false);
  if (!text) return;
  // the strike is given the health bar's own place: it is not a world point
  text->gameObject()->localPosition = {position.x, position.y + 50.0f, 0.0f};
  text->outlineColor = strikeOutline();
}
