// A one-voice music clip made from a list of notes, for the synthesiser's tests.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/Audio.h"

namespace testsupport {

inline std::shared_ptr<eng::AudioClip> clip(std::vector<eng::Note> notes, eng::Wave wave = eng::Wave::Triangle,
                                            float bpm = 120) {
  auto c = std::make_shared<eng::AudioClip>();
  c->bpm = bpm;
  eng::MusicVoice v;
  v.wave = wave;
  v.volume = 1;
  v.notes = std::move(notes);
  c->voices.push_back(v);
  return c;
}

}  // namespace testsupport
