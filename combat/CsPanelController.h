// What the field and the stage controllers share around the fight: the stack of open
// panels, the back key, the slide-in panels, the loading indicators and the scene
// switch behind them, the cloud buttons' entry points, the ad buttons' video and its
// reward, the buff marks, the drag threshold and the exit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdController.h"
#include "combat/CsPlayController.h"
#include "engine/Coroutine.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "platform/VideoAds.h"

class AdMobManager;

class CsPanelController : public CsPlayController, public ads::AdController {
 public:
  // --- scene wiring ---
  eng::Ref<eng::EventSystem> eventSystem;
  eng::Ref<AdMobManager> adMob;
  float inchToCm = 2.54f;
  float dragThresholdCM = 0.5f;
  eng::Ref<eng::GameObject> exitPanel;
  // [0] after a cloud save, [2] after a failed cloud exchange.
  std::vector<eng::Ref<eng::GameObject>> panelList;
  // Shown on the way to the wardrobe, on the way anywhere else, and while an ad or a
  // cloud exchange runs.
  eng::Ref<eng::GameObject> aloading, bloading, adsloading;
  // The timed ad buttons, their labels, and the marks of the buffs they give.
  std::vector<eng::Ref<eng::Button>> AdsButtons;
  std::vector<eng::Ref<eng::Text>> AdsTexts;
  std::vector<eng::Ref<eng::GameObject>> buffMarks;

  // --- play state ---
  // The scene is interactive: input, fire, the back key and the per-frame work of
  // play are served only while it is true.
  bool isloading = false;
  // The open panels, the one opened last at the back.
  std::vector<eng::Ref<eng::GameObject>> onPanel;
  // The scene being switched to.
  std::string SceneName;
  // The reward of the video being watched.
  int32_t adsTpye = 0;

  // Rest height of a slide-in panel, and how long its slide takes.
  static constexpr float kPanelRestY = -420.0f;
  static constexpr float kSlideSeconds = 0.25f;

  // Only one touch at a time reaches the controls.
  void awake() override;
  void SetDragThreshold();
  void openPanel(eng::GameObject* panel);
  void closePanel();
  void LoadScene(std::string_view sceneName);
  void Save();
  void Load();
  void SaveCom();
  void Fail();
  void GameExit();

  // --- ad buttons and buff marks ---
  // Play starts (or goes on) once the loading indicator or the ad is out of the way.
  void admob() override = 0;
  // Shows or hides `adsloading` (the ad bridge hides it when the video opens).
  void setAdLoading(bool on) override;
  void buffMark1();
  void buffMark2();
  void adMobPlay(int32_t i);
  void placementAds();
  void rewardedHandleShowResult(plat::ShowResult result);
  void _AdsFail();
  void ShowFinished();

 protected:
  // `home` is this scene's name, left in the manager as the scene to come back to;
  // `owner` names the controller's sequences ("<owner>.loading").
  CsPanelController(PlayRole role, const char* home, const char* owner);

  // Runs first when a panel opens (after the check that there is one).
  virtual void panelOpening(eng::GameObject* panel);
  // Further panels over which the back key does nothing.
  [[nodiscard]] virtual bool backKeyBlocked() const;
  // The back key closes the panel on top, or opens the exit panel when none is open.
  // Over a loading indicator (or what backKeyBlocked names) it does nothing and the
  // frame stops there: then false.
  [[nodiscard]] bool backKeyStep();

  // Slides a panel to height `y`; `done` runs at the end if this controller is still
  // there. A new slide replaces one still running.
  void slide(eng::GameObject* panel, float y, std::nullptr_t = nullptr) {
    if (panel) startSlide(panel, y);
  }
  template <class C>
  void slide(eng::GameObject* panel, float y, void (C::*done)()) {
    if (!panel) return;
    eng::Tween t = startSlide(panel, y);
    if (!done) return;
    eng::Ref<C> self(static_cast<C*>(this));
    t.onComplete([self, done] {
      if (C* c = self.get()) (c->*done)();
    });
  }

 private:
  void bindPanelOperations();
  eng::Tween startSlide(eng::GameObject* panel, float y);
  eng::Task loading();
  eng::Task PlayAds();
  eng::Task PlayAdmob();
  [[nodiscard]] std::string sequenceName(const char* what) const;

  const char* home_;
  const char* owner_;
};
