// The panel stack, the back key, the slides, the scene switch, the cloud buttons and the
// exit of the field and the stage.
#include "combat/CsPanelController.h"

#include <charconv>

#include "ads/AdRewards.h"
#include "core/Manager.h"
#include "core/Services.h"

namespace {
// Text that does not start with a number, or a number too large for the type, leaves the 0; "12x"
// gives 12.
int32_t parseInt(std::string_view s) {
  int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}
}  // namespace

// The home name is what the manager is given as its return scene, and the owner name prefixes the
// coroutine names.
CsPanelController::CsPanelController(PlayRole role, const char* home, const char* owner)
    : CsPlayController(role), home_(home), owner_(owner) {
  bindPanelOperations();
}

std::string CsPanelController::sequenceName(const char* what) const { return std::string(owner_) + "." + what; }

void CsPanelController::bindPanelOperations() {
  on("closePanel", &CsPanelController::closePanel);
  on("Save", &CsPanelController::Save);
  on("Load", &CsPanelController::Load);
  on("SaveCom", &CsPanelController::SaveCom);
  on("Fail", &CsPanelController::Fail);
  on("GameExit", &CsPanelController::GameExit);
  // The argument is an object name looked up in the scene; openPanel ignores a lookup that finds
  // nothing.
  bindOp("openPanel", [this](std::string_view name) { openPanel(sceneObject(name)); });
  bindOp("LoadScene", [this](std::string_view name) { LoadScene(name); });
  on("admob", &CsPanelController::admob);
  on("_AdsFail", &CsPanelController::_AdsFail);
  on("ShowFinished", &CsPanelController::ShowFinished);
  bindOp("adMobPlay", [this](std::string_view i) { adMobPlay(parseInt(i)); });
}

void CsPanelController::awake() { world().multiTouchEnabled = false; }

void CsPanelController::SetDragThreshold() {
  eng::EventSystem* es = eventSystem.get();
  if (!es) return;
  // At 254 dpi, 0.5 cm comes to 50 pixels. A NaN fails the range test below as well, and the old
  // threshold stays.
  const float px = dragThresholdCM * world().screenDpi / inchToCm;
  // truncated toward zero; a density beyond reason cannot overflow the integer
  if (!(px > -2147483648.0f && px < 2147483648.0f)) return;
  es->pixelDragThreshold = static_cast<int>(px);
}

// --- panels ---

void CsPanelController::panelOpening(eng::GameObject*) {}

bool CsPanelController::backKeyBlocked() const { return false; }

// The panelOpening hook runs while the panel is not yet switched on by this call, so an override
// can prepare it. The last panel opened is the first that closePanel takes away.
void CsPanelController::openPanel(eng::GameObject* panel) {
  if (!panel) return;
  panelOpening(panel);
  panel->setActive(true);
  onPanel.emplace_back(panel);
}

void CsPanelController::closePanel() {
  if (onPanel.empty()) return;
  // Copied before pop_back, which destroys the element that back() refers to.
  eng::Ref<eng::GameObject> top = onPanel.back();
  onPanel.pop_back();
  if (eng::GameObject* p = top.get()) p->setActive(false);
}

// False comes back only when the key was pressed while something blocks it: the hook or one of the
// three loading pictures. A handled key and a frame without the key both give true.
bool CsPanelController::backKeyStep() {
  if (!world().backKeyDown()) return true;
  if (backKeyBlocked() || isShown(aloading) || isShown(bloading) || isShown(adsloading)) return false;
  if (!onPanel.empty()) {
    closePanel();
  } else {
    // The exit panel goes onto the stack like any other, so a second press of the back key closes
    // it again.
    openPanel(exitPanel.get());
  }
  return true;
}

eng::Tween CsPanelController::startSlide(eng::GameObject* panel, float y) {
  // a new slide replaces one still running, so a late close cannot hide a panel
  // that was opened again meanwhile
  world().tweens().killTarget(panel);
  return eng::doLocalMoveY(panel, y, kSlideSeconds);
}

// --- scene switch ---

void CsPanelController::LoadScene(std::string_view sceneName) {
  show(sceneName == "Avata" ? aloading : bloading, true);
  // Kept in a member because loading reads it a frame later, when the text behind the view may be
  // gone.
  SceneName = std::string(sceneName);
  startCoroutine(loading(), sequenceName("loading"));
  isloading = false;
}

eng::Task CsPanelController::loading() {
  co_await eng::nextFrame();
  // the wardrobe comes back here
  if (Manager* m = Manager::of(world())) m->sceneName = home_;
  auto op = world().loadSceneAsync(SceneName);
  op->allowSceneActivation = false;
  co_await eng::activateWhenReady(op);
}

// --- cloud buttons and exit ---

void CsPanelController::Save() {
  closePanel();
  show(adsloading, true);
  // the manager answers with SaveCom or Fail
  if (Manager* m = Manager::of(world())) m->CloudSave();
}

void CsPanelController::Load() {
  closePanel();
  Manager* m = Manager::of(world());
  if (m) m->sceneName = home_;
  show(adsloading, true);
  if (m) m->CloudLoad();
}

void CsPanelController::SaveCom() {
  show(adsloading, false);
  // Panel 0 reports a finished save; a list without it just ends the waiting picture.
  if (!panelList.empty()) openPanel(panelList[0].get());
}

void CsPanelController::Fail() {
  show(adsloading, false);
  // Panel 2 reports the failure, so the list needs at least three entries for it to appear.
  if (panelList.size() > 2) openPanel(panelList[2].get());
}

void CsPanelController::GameExit() { if (services(world()).quit) services(world()).quit(); }

// --- ad buttons and buff marks ---

void CsPanelController::buffMark1() { ads::buffMark1(buffMarks); }
void CsPanelController::buffMark2() { ads::buffMark2(buffMarks); }

void CsPanelController::adMobPlay(int32_t i) {
  // Stored before the ad starts, because ShowFinished later reads it to know which reward is due.
  adsTpye = i;
  show(adsloading, true);
  startCoroutine(PlayAds(), sequenceName("PlayAds"));
}

eng::Task CsPanelController::PlayAds() {
  return ads::PlayAds(world(), [this] { placementAds(); },
                      [this] { startCoroutine(PlayAdmob(), sequenceName("PlayAdmob")); });
}

void CsPanelController::placementAds() {
  ads::placementAds(*this, [this](plat::ShowResult r) { rewardedHandleShowResult(r); });
}

// The waiting picture goes away for every result, but only Finished earns the reward.
void CsPanelController::rewardedHandleShowResult(plat::ShowResult r) {
  show(adsloading, false);
  if (r == plat::ShowResult::Finished) ShowFinished();
}

eng::Task CsPanelController::PlayAdmob() {
  return ads::PlayAdmob(*this, [this] { ShowFinished(); }, [this] { _AdsFail(); });
}

// Ends the wait without a reward; the stored ad type stays until the next adMobPlay overwrites it.
void CsPanelController::_AdsFail() { show(adsloading, false); }

void CsPanelController::setAdLoading(bool on) { show(adsloading, on); }

void CsPanelController::ShowFinished() { ads::ShowFinished(world(), adsTpye); }
