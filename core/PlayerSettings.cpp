// The player's choices in the store.
#include "core/PlayerSettings.h"

#include <algorithm>

#include "engine/Format.h"

namespace settings {
namespace {
constexpr const char* kAskBeforeRebirth = "askRebirth";
constexpr const char* kEffects = "sfx";
constexpr const char* kEffectsVolume = "sfxVolume";
constexpr const char* kMusicVolume = "musicVolume";
constexpr const char* kShortNumbers = "shortNumbers";
constexpr const char* kLanguage = "language";

int volumeAt(const eng::KeyValueStore& store, const char* key) {
  const auto text = store.getString(key);
  const auto value = text ? eng::parseInt32(*text) : std::nullopt;
  return value ? std::clamp(*value, 0, 100) : 100;
}
}  // namespace

bool askBeforeRebirth(const eng::KeyValueStore& store) {
  // anything but the "0" this game writes keeps the question: a stray value errs on asking
  return store.getString(kAskBeforeRebirth).value_or("1") != "0";
}

void setAskBeforeRebirth(eng::KeyValueStore& store, bool ask) {
  store.setString(kAskBeforeRebirth, ask ? "1" : "0");
  store.flush();
}

SoundChoices soundChoices(const eng::KeyValueStore& store) {
  SoundChoices s;
  s.effects = store.getString(kEffects).value_or("1") != "0";
  s.effectsVolume = volumeAt(store, kEffectsVolume);
  s.musicVolume = volumeAt(store, kMusicVolume);
  return s;
}

void setSoundChoices(eng::KeyValueStore& store, const SoundChoices& sound) {
  store.setString(kEffects, sound.effects ? "1" : "0");
  store.setString(kEffectsVolume, eng::formatInt(std::clamp(sound.effectsVolume, 0, 100)));
  store.setString(kMusicVolume, eng::formatInt(std::clamp(sound.musicVolume, 0, 100)));
  store.flush();
}

bool english(const eng::KeyValueStore& store) { return store.getString(kLanguage).value_or("ko") == "en"; }

void setEnglish(eng::KeyValueStore& store, bool on) {
  store.setString(kLanguage, on ? "en" : "ko");
  store.flush();
}

bool shortNumbers(const eng::KeyValueStore& store) { return store.getString(kShortNumbers).value_or("0") == "1"; }

void setShortNumbers(eng::KeyValueStore& store, bool on) {
  store.setString(kShortNumbers, on ? "1" : "0");
  store.flush();
}

}  // namespace settings
