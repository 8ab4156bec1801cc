// A small music synthesiser for the engine's clip descriptions: one oscillator per
// voice with a click-free envelope per note, looping the track, with gain ramps for
// mute, volume and track changes. Pure code: the audio device feeds it a buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Audio.h"

namespace front {

// A clip turned into sample times, ready for the audio thread.
struct Score {
  struct Event {
    int64_t start = 0, end = 0;  // samples from the track's start
    float freq = 0;              // Hz
    float amp = 0;               // velocity x voice volume
  };
  struct Part {
    eng::Wave wave = eng::Wave::Triangle;
    float pan = 0;  // -1 left .. 1 right
    std::vector<Event> events;
  };
  std::vector<Part> parts;
  int64_t length = 0;  // samples in one pass of the track
  bool loop = true;
};

// The score of `clip` at `sampleRate`; empty (length 0) for a clip with no notes.
[[nodiscard]] std::shared_ptr<const Score> makeScore(const eng::AudioClip& clip, int sampleRate, bool loop);

class Synth {
 public:
  explicit Synth(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {}
  [[nodiscard]] int sampleRate() const noexcept { return rate_; }

  // Plays `score` from its start (null: silence). A sounding track fades out over a
  // few milliseconds first, so the switch does not click.
  void play(std::shared_ptr<const Score> score);
  // The level to ramp to (0 = muted; the ramp takes about 5 ms).
  void setGain(float gain) noexcept { target_ = gain < 0.0f ? 0.0f : gain; }
  [[nodiscard]] float gain() const noexcept { return target_; }

  // Writes `frames` interleaved stereo samples (L, R) in -1..1.
  void render(float* stereo, int frames) noexcept;

  [[nodiscard]] const Score* score() const noexcept { return score_.get(); }
  // Samples into the current pass of the track.
  [[nodiscard]] int64_t position() const noexcept { return pos_; }

 private:
  void restart() noexcept;
  [[nodiscard]] float voiceSample(size_t part, int64_t t) noexcept;

  int rate_;
  std::shared_ptr<const Score> score_;
  std::shared_ptr<const Score> pending_;
  bool switching_ = false;
  int64_t pos_ = 0;
  std::vector<size_t> cursor_;   // per part: the event at or after the position
  std::vector<double> phase_;    // per part: oscillator phase in cycles
  float level_ = 0;              // the gain actually applied, ramping to target_
  float target_ = 1;
  float fade_ = 1;               // track switch fade, 0..1
};

}  // namespace front
