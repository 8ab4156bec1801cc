// The player's own choices that are no part of the record: kept in the store beside it,
// so that a cloud copy or an import of the record leaves them as they are.
#pragma once

#include "engine/KeyValueStore.h"

namespace settings {

// Whether the rebirth button asks first (what it costs, what it pays, where it returns):
// on unless the player turned it off.
[[nodiscard]] bool askBeforeRebirth(const eng::KeyValueStore& store);
void setAskBeforeRebirth(eng::KeyValueStore& store, bool ask);

// The sound beside the music switch of the record: the effects' own switch, and a
// volume each for the effects and the music, in steps of kVolumeStep percent.
struct SoundChoices {
  static constexpr int kVolumeStep = 10;
  bool effects = true;
  int effectsVolume = 100;  // 0..100
  int musicVolume = 100;    // 0..100
  friend bool operator==(const SoundChoices&, const SoundChoices&) = default;
};
// A stray value reads as the default; a volume off the scale is held to it.
[[nodiscard]] SoundChoices soundChoices(const eng::KeyValueStore& store);
void setSoundChoices(eng::KeyValueStore& store, const SoundChoices& sound);

// Whether the player chose to see the game's texts in English (Korean otherwise).
[[nodiscard]] bool english(const eng::KeyValueStore& store);
void setEnglish(eng::KeyValueStore& store, bool on);

// Whether counters and floating numbers take their short form ("1.23억"); off unless
// the player turned it on.
[[nodiscard]] bool shortNumbers(const eng::KeyValueStore& store);
void setShortNumbers(eng::KeyValueStore& store, bool on);

}  // namespace settings
