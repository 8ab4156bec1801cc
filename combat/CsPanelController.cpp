// The panel stack, the back key, the slides, the scene switch, the cloud buttons and the
// exit of the field and the stage.
#include "combat/CsPanelController.h"

#include "core/Manager.h"
#include "platform/AppExit.h"

CsPanelController::CsPanelController(PlayRole role, const char* home, const char* loadingName)
    : CsPlayController(role), home_(home), loadingName_(loadingName) {
  bindPanelOperations();
}

void CsPanelController::bindPanelOperations() {
  on("closePanel", &CsPanelController::closePanel);
  on("Save", &CsPanelController::Save);
  on("Load", &CsPanelController::Load);
  on("SaveCom", &CsPanelController::SaveCom);
  on("Fail", &CsPanelController::Fail);
  on("GameExit", &CsPanelController::GameExit);
  bindOp("openPanel", [this](std::string_view name) { openPanel(sceneObject(name)); });
  bindOp("LoadScene", [this](std::string_view name) { LoadScene(name); });
}

void CsPanelController::SetDragThreshold() {
  eng::EventSystem* es = eventSystem.get();
  if (!es) return;
  const float px = dragThresholdCM * world().screenDpi / inchToCm;
  // truncated toward zero; a density beyond reason cannot overflow the integer
  if (!(px > -2147483648.0f && px < 2147483648.0f)) return;
  es->pixelDragThreshold = static_cast<int>(px);
}

// --- panels ---

void CsPanelController::panelOpening(eng::GameObject*) {}

bool CsPanelController::backKeyBlocked() const { return false; }

void CsPanelController::openPanel(eng::GameObject* panel) {
  if (!panel) return;
  panelOpening(panel);
  panel->setActive(true);
  onPanel.emplace_back(panel);
}

void CsPanelController::closePanel() {
  if (onPanel.empty()) return;
  eng::Ref<eng::GameObject> top = onPanel.back();
  onPanel.pop_back();
  if (eng::GameObject* p = top.get()) p->setActive(false);
}

bool CsPanelController::backKeyStep() {
  if (!world().backKeyDown()) return true;
  if (backKeyBlocked() || isShown(aloading) || isShown(bloading) || isShown(adsloading)) return false;
  if (!onPanel.empty()) {
    closePanel();
  } else {
    openPanel(exitPanel.get());
  }
  return true;
}

eng::Tween CsPanelController::startSlide(eng::GameObject* panel, float y) {
  // a new slide replaces one still running, so a late close cannot hide a panel
  // that was opened again meanwhile
  eng::tweens().killTarget(panel);
  return eng::doLocalMoveY(panel, y, kSlideSeconds);
}

// --- scene switch ---

void CsPanelController::LoadScene(std::string_view sceneName) {
  show(sceneName == "Avata" ? aloading : bloading, true);
  SceneName = std::string(sceneName);
  startCoroutine(loading(), loadingName_);
  isloading = false;
}

eng::Task CsPanelController::loading() {
  co_await eng::nextFrame();
  // the wardrobe comes back here
  if (Manager* m = Manager::instance.get()) m->sceneName = home_;
  auto op = world().loadSceneAsync(SceneName);
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

// --- cloud buttons and exit ---

void CsPanelController::Save() {
  closePanel();
  show(adsloading, true);
  // the manager answers with SaveCom or Fail
  if (Manager* m = Manager::instance.get()) m->CloudSave();
}

void CsPanelController::Load() {
  closePanel();
  Manager* m = Manager::instance.get();
  if (m) m->sceneName = home_;
  show(adsloading, true);
  if (m) m->CloudLoad();
}

void CsPanelController::SaveCom() {
  show(adsloading, false);
  if (!panelList.empty()) openPanel(panelList[0].get());
}

void CsPanelController::Fail() {
  show(adsloading, false);
  if (panelList.size() > 2) openPanel(panelList[2].get());
}

void CsPanelController::GameExit() { plat::requestQuit(); }
