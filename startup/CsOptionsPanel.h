// The game's options beside the settings: the effects' own switch, a volume each for
// the effects and the music, and the short form of numbers. Every choice is kept in
// the store beside the record (not in it) and takes effect at once.
#pragma once
#include <array>

#include "core/PlayerSettings.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsOptionsPanel : public eng::Component {
 public:
  // The knobs of the two switches and their places: 0 on, 1 off.
  eng::Ref<eng::GameObject> _sfx;
  std::array<eng::Vec3, 2> v_sfx{};
  eng::Ref<eng::GameObject> _short;
  std::array<eng::Vec3, 2> v_short{};
  // The language's knob: 0 Korean, 1 English.
  eng::Ref<eng::GameObject> _lang;
  std::array<eng::Vec3, 2> v_lang{};
  eng::Ref<eng::Text> sfxVolumeText;
  eng::Ref<eng::Text> musicVolumeText;

  CsOptionsPanel();
  // Each time the panel is shown: the knobs and levels follow what is kept.
  void onEnable() override;

  // 0 the on button, 1 the off button; any other number is no button.
  void sfx_check(int i);
  void short_check(int i);
  // 0 Korean, 1 English; shown at once, kept for the next launch.
  void lang_check(int i);
  // One step of the volume up (+1) or down (-1); other steps are no button.
  void sfxVolume(int step);
  void musicVolume(int step);

 private:
  void stepVolume(int settings::SoundChoices::*volume, int step);
  void show();
  void keep();
};
