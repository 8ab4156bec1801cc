// Music as descriptions (tempo and notes) and the music player model: track, mute,
// play. The window synthesises and plays what the active player holds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace eng {

struct Note {
  int pitch = 60;      // MIDI note number; negative = rest
  float beats = 1;
  float velocity = 0.8f;
};

enum class Wave : uint8_t { Sine, Triangle, Square, Saw, Soft };

struct MusicVoice {
  Wave wave = Wave::Triangle;
  float volume = 0.3f;
  std::vector<Note> notes;  // loops with the track
};

struct AudioClip {
  std::string name;
  float bpm = 100;
  std::vector<MusicVoice> voices;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool mute = false;
  bool loop = true;
  float volume = 0.6f;
  void play() {
    playing_ = true;
    ++playCount_;
  }
  void stop() { playing_ = false; }
  [[nodiscard]] bool isPlaying() const noexcept { return playing_; }
  // Grows with every play(): a restart is visible to the player and to tests.
  [[nodiscard]] int playCount() const noexcept { return playCount_; }

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace eng
