// The settings panel that the planet field and the stage share: the music switch, the
// question before a rebirth,
// the version line, the leaderboard screen, the cloud save and load confirmations
// and the link to the game's web page.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ui.h"

class CsSettingPanel : public eng::Component {
 public:
  // The controller of the scene the panel lives in: the planet field's or the
  // stage's. The panel reaches their panel stacks through their operations by name,
  // so one panel serves both without knowing either class.
  eng::Ref<eng::Component> csGame;
  eng::Ref<eng::Component> csStage;
  // The knob of the music switch and its two places in the panel's local space:
  // 0 music on, 1 music off.
  eng::Ref<eng::GameObject> _bgm;
  std::array<eng::Vec3, 2> v_bgm{};
  // The same for the question before a rebirth: 0 asks, 1 does not.
  eng::Ref<eng::GameObject> _reinAsk;
  std::array<eng::Vec3, 2> v_reinAsk{};
  eng::Ref<eng::GameObject> savePanel;
  eng::Ref<eng::GameObject> loadPanel;
  eng::Ref<eng::GameObject> statisticsPanel;
  eng::Ref<eng::GameObject> optionsPanel;
  eng::Ref<eng::Text> versionText;

  CsSettingPanel();
  // Each time the panel is shown: the knob follows the record, the version is written.
  void onEnable() override;

  // 0 the music-on button, 1 the music-off button; any other number is no button.
  void bgm_check(int i);
  // 0 the ask-on button, 1 the ask-off button; any other number is no button. Kept in
  // the store beside the record, not in it.
  void reinAsk_check(int i);
  void showLeaderboardUI();
  void saveOpen();
  void loadOpen();
  void statisticsOpen();
  void optionsOpen();
  // Opens `address` in the browser; an empty one means the game's web page setting.
  void url(std::string_view address);

  // The knob's place for a record's music flag: any value but 0 means muted, as the
  // music player reads it.
  [[nodiscard]] static size_t knobIndex(int32_t bgm) noexcept { return bgm != 0 ? 1 : 0; }

 private:
  void openOnController(const eng::Ref<eng::GameObject>& panel);
};
