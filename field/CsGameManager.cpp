// The planet field's start-up, per-frame loop, tutorial, panel stack, slide-in
// panels, scene switch and the entry points of the cloud buttons.
#include "field/CsGameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Format.h"
#include "field/CsAchievementItem.h"
#include "field/CsExplosion.h"
#include "field/CsPlanet.h"
#include "platform/AppExit.h"

namespace {
int32_t parseInt(std::string_view s) {
  int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
bool isShown(const eng::Ref<eng::GameObject>& o) {
  const eng::GameObject* p = o.get();
  return p && p->activeInHierarchy();
}
void show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (eng::GameObject* p = o.get()) p->setActive(on);
}
// An index read from the record, or 0 when it lies outside the list.
size_t indexOr0(int64_t i, size_t size) {
  return i >= 0 && static_cast<uint64_t>(i) < size ? static_cast<size_t>(i) : 0;
}
}  // namespace

CsGameManager::CsGameManager() : CsPlayController(PlayRole::Game) {
  bindOperations();
}

void CsGameManager::bindOperations() {
  auto on = [this](const char* name, void (CsGameManager::*fn)()) {
    bindOp(name, [this, fn](std::string_view) { (this->*fn)(); });
  };
  on("touchTutorial", &CsGameManager::touchTutorial);
  on("closePanel", &CsGameManager::closePanel);
  on("reinforceOpen", &CsGameManager::reinforceOpen);
  on("reinforceClose", &CsGameManager::reinforceClose);
  on("closereinforcePanel", &CsGameManager::closereinforcePanel);
  on("AuraOpen", &CsGameManager::AuraOpen);
  on("AuraClose", &CsGameManager::AuraClose);
  on("closeauraPanel", &CsGameManager::closeauraPanel);
  on("itemsSetting", &CsGameManager::itemsSetting);
  on("Save", &CsGameManager::Save);
  on("Load", &CsGameManager::Load);
  on("SaveCom", &CsGameManager::SaveCom);
  on("Fail", &CsGameManager::Fail);
  on("GameExit", &CsGameManager::GameExit);
  on("Shake", &CsGameManager::Shake);
  on("_fire", &CsGameManager::_fire);
  on("createPlanet", &CsGameManager::createPlanet);
  on("reinforceText", &CsGameManager::reinforceText);
  on("reinforce_incPressDown", &CsGameManager::reinforce_incPressDown);
  on("reinforce_incPressUp", &CsGameManager::reinforce_incPressUp);
  on("reinforce_proPressDown", &CsGameManager::reinforce_proPressDown);
  on("reinforce_proPressUp", &CsGameManager::reinforce_proPressUp);
  on("reinforce_perPressDown", &CsGameManager::reinforce_perPressDown);
  on("reinforce_perPressUp", &CsGameManager::reinforce_perPressUp);
  on("dimention", &CsGameManager::dimention);
  on("dimSetting", &CsGameManager::dimSetting);
  on("PlanetScene", &CsGameManager::PlanetScene);
  on("putAura", &CsGameManager::putAura);
  on("admob", &CsGameManager::admob);
  on("_AdsFail", &CsGameManager::_AdsFail);
  on("ShowFinished", &CsGameManager::ShowFinished);
  bindOp("openPanel", [this](std::string_view name) { openPanel(sceneObject(name)); });
  bindOp("LoadScene", [this](std::string_view name) { LoadScene(name); });
  bindOp("adMobPlay", [this](std::string_view i) { adMobPlay(parseInt(i)); });
}

eng::GameObject* CsGameManager::sceneObject(std::string_view name) const {
  const int scene = gameObject()->sceneId();
  for (eng::GameObject* o : world().objects())
    if (!o->destroyed() && o->sceneId() == scene && o->name == name) return o;
  return nullptr;
}

// --- start-up ---

void CsGameManager::awake() {
  // Only one touch at a time reaches the controls.
  world().multiTouchEnabled = false;
}

void CsGameManager::start() {
  Manager* m = Manager::instance.get();
  if (!m) return;
  m->user.NowStage = "Game";
  putAura();
  buffMark1();
  buffMark2();
  SetDragThreshold();
  playerSetting();
  createItem();
  for (size_t i = 0; i < items.size(); ++i)
    if (CsAchievementItem* it = items[i].get()) it->index = static_cast<int32_t>(i);
  linkAdBridge();
  if (m->user.tutorial != 0) {
    show(tutorial, false);
    startPlayOrAd();
  } else {
    isloading = false;
    show(tutorial, true);
  }
  m->SaveUserInfo();
  m->csGame = this;
  m->bgmPlay(0);
}

void CsGameManager::SetDragThreshold() {
  eng::EventSystem* es = eventSystem.get();
  if (!es) return;
  const float px = dragThresholdCM * world().screenDpi / inchToCm;
  // truncated toward zero; a density beyond reason cannot overflow the integer
  if (!(px > -2147483648.0f && px < 2147483648.0f)) return;
  es->pixelDragThreshold = static_cast<int>(px);
}

void CsGameManager::playerSetting() {
  const Manager* m = Manager::instance.get();
  const size_t i = indexOr0(m ? m->user.wearAvater : 0, players.size());
  if (i < players.size()) {
    if (eng::GameObject* o = world().instantiate(players[i])) csPlayer = o->getComponent<CsPlayer>();
  }
  if (eng::Image* img = avata.get())
    if (i < avataSprites.size()) img->sprite = avataSprites[i];
}

void CsGameManager::createItem() {
  takeHudTexts(hudform.get());
  auto clone = [this](const eng::Prefab& p, eng::GameObject* parent) -> eng::GameObject* {
    return world().instantiate(p, parent);
  };
  auto addExplosion = [&](int k) {
    if (eng::GameObject* o = clone(explosions[static_cast<size_t>(k - 1)], explosionform.get())) {
      if (auto* e = o->getComponent<CsExplosion>()) e->csGame = this;
      explosionPool(k)->emplace_back(o);
    }
  };
  eng::GameObject* parents[5] = {planet_1.get(), planet_2.get(), planet_3.get(), planet_4.get(), planet_5.get()};
  auto addPlanet = [&](int k) {
    if (eng::GameObject* o = clone(planets[static_cast<size_t>(k - 1)], parents[k - 1])) {
      if (auto* p = o->getComponent<CsPlanet>()) p->csGame = this;
      planetPool(k)->emplace_back(o);
    }
  };
  for (int i = 0; i < 30; ++i) {
    addExplosion(1);
    addPlanet(1);
  }
  for (int i = 0; i < 20; ++i) {
    for (int k = 2; k <= 5; ++k) addExplosion(k);
    for (int k = 2; k <= 5; ++k) addPlanet(k);
  }
  buildEffects(effect, effectform.get(), 50);
  const Manager* m = Manager::instance.get();
  const size_t skin = indexOr0(m ? m->user.wearBullet : 0, bullests.size());
  if (skin < bullests.size()) buildBullets(bullests[skin], bulletform.get(), 50, static_cast<int32_t>(skin));
}

// --- the per-frame loop ---

void CsGameManager::update() {
  Manager* m = Manager::instance.get();
  if (!m) return;
  const float dt = world().deltaTime();
  if (isloading) {
    if (world().backKeyDown()) {
      // over a slide-in panel or a loading indicator the back key does nothing, and
      // nothing else of this frame runs either
      if (isShown(auraPanel) || isShown(reinforcePanel) || isShown(aloading) || isShown(bloading) ||
          isShown(adsloading))
        return;
      if (!onPanel.empty()) {
        closePanel();
      } else {
        openPanel(exitPanel.get());
      }
    }
    autoFireStep(dt);
    const userInfo& u = m->user;
    if (eng::Text* t = goldText.get()) t->text = eng::formatGrouped(u.gold);
    if (eng::Text* t = skinText.get()) t->text = eng::formatGrouped(u.skin);
    if (eng::Text* t = stoneText.get()) t->text = eng::formatGrouped(u.stone);
    dimLine();
    reinforceText();
    dimButtonState();
    holdFireStep(dt);
    admobCount();
    if (isShown(achievementPanel)) itemsSetting();
  }
  holdToRepeat(dt);
  if (m->user.bossCount == 30)
    if (eng::Button* b = bossRoom.get()) b->interactable = false;
}

void CsGameManager::itemsSetting() {
  for (auto& it : items)
    if (CsAchievementItem* i = it.get()) i->Setting();
}

// --- tutorial ---

void CsGameManager::touchTutorial() {
  Manager* m = Manager::instance.get();
  if (!m) return;
  userInfo& u = m->user;
  if (u.tutorial < std::numeric_limits<int32_t>::max()) u.tutorial += 1;
  if (static_cast<size_t>(std::max(u.tutorial, 0)) >= tutorials.size()) {
    show(tutorial, false);
    m->SaveUserInfo();
    admob();
    return;
  }
  for (size_t i = 0; i < tutorials.size(); ++i) show(tutorials[i], static_cast<int64_t>(i) == u.tutorial);
}

// --- panels ---

void CsGameManager::openPanel(eng::GameObject* panel) {
  if (!panel) return;
  if (panel->name == "dimentinPanel") dimSetting();
  // the panel opened last draws over the others
  if (eng::GameObject* parent = panel->parent()) {
    panel->setParent(nullptr, false);
    panel->setParent(parent, false);
  }
  panel->setActive(true);
  onPanel.emplace_back(panel);
}

void CsGameManager::closePanel() {
  if (onPanel.empty()) return;
  eng::Ref<eng::GameObject> top = onPanel.back();
  onPanel.pop_back();
  if (eng::GameObject* p = top.get()) p->setActive(false);
}

void CsGameManager::slide(eng::GameObject* panel, float y, void (CsGameManager::*done)()) {
  if (!panel) return;
  // a new slide replaces one still running, so a late close cannot hide a panel
  // that was opened again meanwhile
  eng::tweens().killTarget(panel);
  eng::Tween t = eng::doLocalMoveY(panel, y, kSlideSeconds);
  if (done) {
    eng::Ref<CsGameManager> self(this);
    t.onComplete([self, done] {
      if (CsGameManager* g = self.get()) (g->*done)();
    });
  }
}

void CsGameManager::reinforceOpen() {
  eng::GameObject* p = reinforcePanel.get();
  if (!p) return;
  p->setActive(true);
  slide(p, 0.0f, nullptr);
  reinforceText();
}

void CsGameManager::reinforceClose() { slide(reinforcePanel.get(), kPanelRestY, &CsGameManager::closereinforcePanel); }

void CsGameManager::closereinforcePanel() { show(reinforcePanel, false); }

void CsGameManager::AuraOpen() {
  eng::GameObject* p = auraPanel.get();
  if (!p) return;
  p->setActive(true);
  slide(p, 0.0f, nullptr);
}

void CsGameManager::AuraClose() { slide(auraPanel.get(), kPanelRestY, &CsGameManager::closeauraPanel); }

void CsGameManager::closeauraPanel() { show(auraPanel, false); }

// --- scene switch ---

void CsGameManager::LoadScene(std::string_view sceneName) {
  show(sceneName == "Avata" ? aloading : bloading, true);
  SceneName = std::string(sceneName);
  startCoroutine(loading(), "CsGameManager.loading");
  isloading = false;
}

eng::Task CsGameManager::loading() {
  co_await eng::nextFrame();
  if (Manager* m = Manager::instance.get()) m->sceneName = "Game";
  auto op = world().loadSceneAsync(SceneName);
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

// --- cloud buttons and exit ---

void CsGameManager::Save() {
  closePanel();
  show(adsloading, true);
  if (Manager* m = Manager::instance.get()) m->CloudSave();
}

void CsGameManager::Load() {
  closePanel();
  Manager* m = Manager::instance.get();
  if (m) m->sceneName = "Game";
  show(adsloading, true);
  if (m) m->CloudLoad();
}

void CsGameManager::SaveCom() {
  show(adsloading, false);
  if (!panelList.empty()) openPanel(panelList[0].get());
}

void CsGameManager::Fail() {
  show(adsloading, false);
  if (panelList.size() > 2) openPanel(panelList[2].get());
}

void CsGameManager::GameExit() { plat::requestQuit(); }

// --- auras ---

void CsGameManager::putAura() {
  const Manager* m = Manager::instance.get();
  if (!m || m->user.putAura == 0) return;
  for (size_t i = 0; i < auras.size(); ++i) show(auras[i], static_cast<int64_t>(i) + 1 == m->user.putAura);
}
