// The planet field's start-up, per-frame loop, tutorial, what the field adds to the
// shared panel stack and its two slide-in panels.
#include "field/CsGameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/CsPlayer.h"
#include "core/Manager.h"
#include "engine/Format.h"
#include "field/CsAchievementItem.h"
#include "field/CsExplosion.h"
#include "field/CsPlanet.h"

// Builds the planet field once and then drives it frame by frame. Start-up fills the pools,
// numbers the achievement items and either starts play or shows the tutorial. From then on update
// depends on isloading: fire, head-up texts and the ad count run only while it is true, whereas
// held buttons and the boss button sit outside that block. The two slide-in panels are switched on
// before they move in, and each close hands slide the method that hides the panel.
CsGameManager::CsGameManager() : CsPanelController(PlayRole::Game, "Game", "CsGameManager") {
  bindOperations();
}

void CsGameManager::bindOperations() {
  // Each method is bound under a string, so renaming a method does not rename the key it is called
  // by.
  on("touchTutorial", &CsGameManager::touchTutorial);
  on("reinforceOpen", &CsGameManager::reinforceOpen);
  on("reinforceClose", &CsGameManager::reinforceClose);
  on("closereinforcePanel", &CsGameManager::closereinforcePanel);
  on("AuraOpen", &CsGameManager::AuraOpen);
  on("AuraClose", &CsGameManager::AuraClose);
  on("closeauraPanel", &CsGameManager::closeauraPanel);
  on("itemsSetting", &CsGameManager::itemsSetting);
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
}

// --- start-up ---

void CsGameManager::start() {
  Manager* m = Manager::of(world());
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

void CsGameManager::playerSetting() {
  const Manager* m = Manager::of(world());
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
  const Manager* m = Manager::of(world());
  const size_t skin = indexOr0(m ? m->user.wearBullet : 0, bullests.size());
  if (skin < bullests.size()) buildBullets(bullests[skin], bulletform.get(), 50, static_cast<int32_t>(skin));
}

// --- the per-frame loop ---

void CsGameManager::update() {
  Manager* m = Manager::of(world());
  if (!m) return;
  const float dt = world().deltaTime();
  if (isloading) {
    // over a slide-in panel or a loading indicator the back key does nothing, and
    // nothing else of this frame runs either
    if (!backKeyStep()) return;
    autoFireStep(dt);
    const userInfo& u = m->user;
    // a number is formatted again only when it changed
    // a change of the number form shows every counter again
    if (hudShort_ != m->shortNumbers) {
      hudShort_ = m->shortNumbers;
      for (size_t i = 0; i < 3; ++i) hudShown_[i].reset();
    }
    const auto show = [this, m](const eng::Ref<eng::Text>& ref, int64_t v, size_t slot) {
      eng::Text* t = ref.get();
      if (!t || hudShown_[slot] == v) return;
      t->text = m->counterText(v);
      hudShown_[slot] = v;
    };
    show(goldText, u.gold, 0);
    show(skinText, u.skin, 1);
    show(stoneText, u.stone, 2);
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
  Manager* m = Manager::of(world());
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

void CsGameManager::panelOpening(eng::GameObject* panel) {
  if (panel->name == "dimentinPanel") dimSetting();
  // the panel opened last draws over the others
  if (eng::GameObject* parent = panel->parent()) {
    panel->setParent(nullptr, false);
    panel->setParent(parent, false);
  }
}

// A closing panel counts as shown until its close method hides it, so the back key stays blocked
// while the panel slides out.
bool CsGameManager::backKeyBlocked() const { return isShown(auraPanel) || isShown(reinforcePanel); }

void CsGameManager::reinforceOpen() {
  eng::GameObject* p = reinforcePanel.get();
  if (!p) return;
  // the two slide-up panels share the bottom of the screen: one goes as the other
  // comes, where the later one hid the first
  if (isShown(auraPanel)) AuraClose();
  p->setActive(true);
  slide(p, 0.0f, nullptr);
  reinforceText();
}

// Hiding is left to closereinforcePanel, passed along with the slide; switching the panel off here
// would cut the movement short.
void CsGameManager::reinforceClose() { slide(reinforcePanel.get(), kPanelRestY, &CsGameManager::closereinforcePanel); }

void CsGameManager::closereinforcePanel() { show(reinforcePanel, false); }

void CsGameManager::AuraOpen() {
  eng::GameObject* p = auraPanel.get();
  if (!p) return;
  if (isShown(reinforcePanel)) reinforceClose();
  p->setActive(true);
  slide(p, 0.0f, nullptr);
}

void CsGameManager::AuraClose() { slide(auraPanel.get(), kPanelRestY, &CsGameManager::closeauraPanel); }

void CsGameManager::closeauraPanel() { show(auraPanel, false); }

// --- auras ---

void CsGameManager::putAura() {
  const Manager* m = Manager::of(world());
  if (!m || m->user.putAura == 0) return;
  for (size_t i = 0; i < auras.size(); ++i) show(auras[i], static_cast<int64_t>(i) + 1 == m->user.putAura);
}
