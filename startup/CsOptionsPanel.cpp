// The options: what the player chooses reaches the manager at once (it mixes the
// effects and the music by it every frame) and the store for the next launch.
#include "startup/CsOptionsPanel.h"

#include <algorithm>

#include "core/Manager.h"
#include "core/PlayerSettings.h"
#include "core/Services.h"
#include "engine/Format.h"

CsOptionsPanel::CsOptionsPanel() {
  const auto number = [](void (CsOptionsPanel::*op)(int), CsOptionsPanel* self) {
    return [self, op](std::string_view a) {
      // a button argument that is no number is no button of the panel
      if (auto i = eng::parseInt32(a)) (self->*op)(*i);
    };
  };
  bindOp("sfx_check", number(&CsOptionsPanel::sfx_check, this));
  bindOp("short_check", number(&CsOptionsPanel::short_check, this));
  bindOp("lang_check", number(&CsOptionsPanel::lang_check, this));
  bindOp("sfxVolume", number(&CsOptionsPanel::sfxVolume, this));
  bindOp("musicVolume", number(&CsOptionsPanel::musicVolume, this));
}

void CsOptionsPanel::onEnable() { show(); }

void CsOptionsPanel::show() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::GameObject* k = _sfx.get()) k->localPosition = v_sfx[m->sound.effects ? 0 : 1];
  if (eng::GameObject* k = _short.get()) k->localPosition = v_short[m->shortNumbers ? 0 : 1];
  if (eng::GameObject* k = _lang.get()) k->localPosition = v_lang[world().slot<eng::TextLanguage>().other ? 1 : 0];
  if (eng::Text* t = sfxVolumeText.get()) t->text = eng::formatInt(m->sound.effectsVolume) + "%";
  if (eng::Text* t = musicVolumeText.get()) t->text = eng::formatInt(m->sound.musicVolume) + "%";
}

void CsOptionsPanel::keep() {
  const Manager* m = Manager::of(world());
  eng::KeyValueStore* st = services(world()).store;
  if (!m || !st) return;
  settings::setSoundChoices(*st, m->sound);
  settings::setShortNumbers(*st, m->shortNumbers);
}

void CsOptionsPanel::sfx_check(int i) {
  Manager* m = Manager::of(world());
  if ((i != 0 && i != 1) || !m) return;
  m->sound.effects = i == 0;
  keep();
  show();
}

void CsOptionsPanel::short_check(int i) {
  Manager* m = Manager::of(world());
  if ((i != 0 && i != 1) || !m) return;
  m->shortNumbers = i == 0;
  keep();
  show();
}

void CsOptionsPanel::lang_check(int i) {
  if (i != 0 && i != 1) return;
  world().slot<eng::TextLanguage>().other = i == 1;
  if (eng::KeyValueStore* st = services(world()).store) settings::setEnglish(*st, i == 1);
  show();
}

namespace {
int stepped(int volume, int step) {
  return std::clamp(volume + step * settings::SoundChoices::kVolumeStep, 0, 100);
}
}  // namespace

void CsOptionsPanel::sfxVolume(int step) { stepVolume(&settings::SoundChoices::effectsVolume, step); }

void CsOptionsPanel::musicVolume(int step) { stepVolume(&settings::SoundChoices::musicVolume, step); }

void CsOptionsPanel::stepVolume(int settings::SoundChoices::*volume, int step) {
  Manager* m = Manager::of(world());
  if ((step != 1 && step != -1) || !m) return;
  m->sound.*volume = stepped(m->sound.*volume, step);
  keep();
  show();
}
