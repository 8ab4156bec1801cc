// The game's sound effects, synthesised like the music (sdl/Synth.h): each one made
// once, at the device's rate, from oscillators, noise and envelopes, then mixed on
// its own bus. Held fire asks for a shot and a hit twenty times a second: every kind
// of effect has a voice limit (a new one takes over its oldest voice) and a shortest
// gap between two starts, so the stream never drones, and the bus runs through a
// limiter, so it never clips. Pure code: the audio device feeds it a buffer.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Audio.h"

namespace front {

// How an effect is mixed: how many may sound at once, how soon after the last start
// another may start (seconds), and its level.
struct SfxMix {
  int maxVoices;
  double minGap;
  float gain;
};
[[nodiscard]] const SfxMix& sfxMix(eng::Sfx s) noexcept;

// The effect's samples (mono, -1..1 before its gain) at `sampleRate`.
[[nodiscard]] std::vector<float> renderSfx(eng::Sfx s, int sampleRate);

// The last stage of the output: transparent below 0.9, then bending towards (never
// reaching) full scale.
[[nodiscard]] float softLimit(float x) noexcept;

class SfxMixer {
 public:
  explicit SfxMixer(int sampleRate);
  [[nodiscard]] int sampleRate() const noexcept { return rate_; }

  // Starts effect `s` now, unless one of its kind started within its gap; at its
  // voice limit the oldest of its voices makes way. Each start is a little higher or
  // lower and louder or softer than the last, so repeats do not sound mechanical.
  void trigger(eng::Sfx s);
  // Adds `frames` stereo frames (L, R) of the sounding effects to `stereo`.
  void mix(float* stereo, int frames) noexcept;
  // The player's level for every effect, 0..1 (held to that range).
  void setVolume(float volume) noexcept;
  [[nodiscard]] float volume() const noexcept { return volume_; }

  // The level above which the bus is held down, and what it is held to.
  static constexpr float kBusCeiling = 0.5f;
  static constexpr int kMaxVoices = 16;

  [[nodiscard]] int sounding(eng::Sfx s) const noexcept;
  [[nodiscard]] int sounding() const noexcept;
  [[nodiscard]] uint64_t started(eng::Sfx s) const noexcept { return started_[static_cast<size_t>(s)]; }
  [[nodiscard]] uint64_t skipped(eng::Sfx s) const noexcept { return skipped_[static_cast<size_t>(s)]; }

 private:
  struct Voice {
    const std::vector<float>* pcm = nullptr;
    double pos = 0;   // samples into the effect
    double step = 1;  // samples a frame: the pitch
    float gain = 0, left = 0, right = 0;
    eng::Sfx kind = eng::Sfx::Shot;
    uint64_t order = 0;  // when it started, for "oldest"
  };
  [[nodiscard]] float random() noexcept;  // 0..1, the mixer's own

  int rate_;
  std::array<std::vector<float>, eng::kSfxKinds> sounds_;
  std::array<int64_t, eng::kSfxKinds> lastStart_{};
  std::array<uint64_t, eng::kSfxKinds> started_{};
  std::array<uint64_t, eng::kSfxKinds> skipped_{};
  std::vector<Voice> voices_;
  int64_t now_ = 0;
  uint64_t order_ = 0;
  uint32_t noise_ = 0x9E3779B9u;
  float busGain_ = 1;
  float volume_ = 1;
};

}  // namespace front
