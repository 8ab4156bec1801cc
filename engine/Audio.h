// Music as descriptions (tempo and notes) and the music player model: track, mute,
// play. The window synthesises and plays what the active player holds.
#pragma once
#include <array>
#include <cstdint>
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

// The game's sound effects. The window synthesises each one (sdl/Sfx.h).
// Notice: a milestone's notice comes up (an achievement, a relic, an unlock).
enum class Sfx : uint8_t { Shot, Hit, Critical, Destroyed, Purchase, Button, BossDefeated, StageCleared, Reward, Notice };
inline constexpr int kSfxKinds = 10;

// The sound effects a game has asked for, in order, kept in a slot of its world: the
// game adds cues, the window plays the ones it has not heard yet. While `muted` (the
// effects' switch is off) no cue is added.
class SoundCues {
 public:
  static constexpr size_t kKept = 64;
  bool muted = false;
  // The level the window mixes the effects at, 0..1.
  float volume = 1.0f;
  void play(Sfx s) noexcept {
    if (muted) return;
    ring_[count_ % kKept] = s;
    ++count_;
  }
  // Cues added so far; cue i (i < count, i >= count - kKept) is at(i).
  [[nodiscard]] uint64_t count() const noexcept { return count_; }
  [[nodiscard]] Sfx at(uint64_t i) const noexcept { return ring_[i % kKept]; }

 private:
  std::array<Sfx, kKept> ring_{};
  uint64_t count_ = 0;
};

class World;
// A cue in `w`'s list.
void playSound(World& w, Sfx s);

}  // namespace eng
