// Sound effects: made from the same kind of parts as the music (square, triangle and
// sine oscillators with click-free envelopes), plus filtered noise for the blasts.
#include "sdl/Sfx.h"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// An attack to full over `attack` seconds, then an exponential fall with time
// constant `decay`.
double env(double t, double attack, double decay) noexcept {
  if (t < 0) return 0;
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// One effect being made: its samples, a phase per oscillator and a noise source.
class Maker {
 public:
  Maker(int rate, double seconds) : rate_(rate), out_(static_cast<size_t>(std::max(1.0, seconds * rate)), 0.0f) {}
  [[nodiscard]] size_t size() const noexcept { return out_.size(); }
  [[nodiscard]] double time(size_t i) const noexcept { return static_cast<double>(i) / rate_; }
  [[nodiscard]] double rate() const noexcept { return rate_; }
  float& at(size_t i) noexcept { return out_[i]; }

  // A tone of changing frequency `hz(t)` through `shape` (sin, square, triangle),
  // under `level(t)`, added from `from` seconds on.
  template <class Hz, class Level>
  void tone(char shape, Hz&& hz, Level&& level, double from = 0, double duty = 0.5) {
    double phase = 0;
    for (size_t i = static_cast<size_t>(from * rate_); i < out_.size(); ++i) {
      const double t = time(i) - from;
      const double a = level(t);
      phase += hz(t) / rate_;
      phase -= std::floor(phase);
      double v = 0;
      switch (shape) {
        case 'q': v = phase < duty ? 1.0 : -1.0; break;
        case 't': v = 4.0 * std::fabs(phase - 0.5) - 1.0; break;
        default: v = std::sin(kTwoPi * phase); break;
      }
      out_[i] += static_cast<float>(v * a);
    }
  }

  // Noise through a low-pass filter whose corner falls from `hz0` to `hz1` over the
  // effect, under `level(t)`.
  template <class Level>
  void noise(double hz0, double hz1, Level&& level, double from = 0) {
    double lp = 0;
    const double span = std::max(1e-3, time(out_.size()) - from);
    for (size_t i = static_cast<size_t>(from * rate_); i < out_.size(); ++i) {
      const double t = time(i) - from;
      const double hz = hz0 * std::pow(hz1 / hz0, std::min(1.0, t / span));
      const double k = 1.0 - std::exp(-kTwoPi * hz / rate_);
      lp += k * (white() - lp);
      out_[i] += static_cast<float>(lp * level(t) * 2.5);
    }
  }

  // Softens the top end (a gentle one-pole low-pass at `hz`).
  void soften(double hz) noexcept {
    const double k = 1.0 - std::exp(-kTwoPi * hz / rate_);
    double lp = 0;
    for (float& v : out_) {
      lp += k * (v - lp);
      v = static_cast<float>(lp);
    }
  }

  // Peak at full scale, with a few samples of fade at the end so it stops cleanly.
  std::vector<float> finish() {
    const size_t fade = std::min<size_t>(out_.size(), static_cast<size_t>(0.004 * rate_) + 1);
    for (size_t i = 0; i < fade; ++i) out_[out_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    float peak = 0;
    for (float v : out_) peak = std::max(peak, std::fabs(v));
    if (peak > 0) for (float& v : out_) v /= peak;
    return std::move(out_);
  }

 private:
  double white() noexcept {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<double>(seed_) / 2147483648.0 - 1.0;
  }
  double rate_;
  std::vector<float> out_;
  uint32_t seed_ = 0x2545F491u;
};

double midi(int note) noexcept { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A note of a melody: on from `at` for `len` seconds, ringing out with `ring`.
auto noteLevel(double len, double ring, double loud = 1.0) {
  return [=](double t) { return t > len + ring * 5 ? 0.0 : loud * env(t, 0.003, t < len ? ring * 3 : ring); };
}

}  // namespace

const SfxMix& sfxMix(eng::Sfx s) noexcept {
  // voices, gap (s), level
  static const std::array<SfxMix, eng::kSfxKinds> mixes{{
      {2, 0.085, 0.20},  // shot
      {3, 0.06, 0.24},   // hit
      {2, 0.09, 0.30},   // critical hit
      {3, 0.07, 0.36},   // planet destroyed
      {2, 0.08, 0.26},   // purchase
      {2, 0.04, 0.22},   // button
      {1, 0.5, 0.45},    // boss defeated
      {2, 0.12, 0.32},   // stage cleared
      {1, 0.3, 0.34},    // reward
      {1, 0.4, 0.30},    // notice
  }};
  return mixes[std::min<size_t>(static_cast<size_t>(s), mixes.size() - 1)];
}

std::vector<float> renderSfx(eng::Sfx s, int rate) {
  rate = std::clamp(rate, 8000, 192000);
  switch (s) {
    case eng::Sfx::Shot: {
      // a short falling "pew" of a narrow square with a triangle under it
      Maker m(rate, 0.09);
      auto hz = [](double t) { return 380.0 + 1400.0 * std::exp(-t / 0.035); };
      m.tone('q', hz, [](double t) { return 0.6 * env(t, 0.002, 0.03); }, 0, 0.3);
      m.tone('t', hz, [](double t) { return 0.4 * env(t, 0.002, 0.03); });
      m.soften(5000);
      return m.finish();
    }
    case eng::Sfx::Hit: {
      // a dull knock: a burst of dark noise over a falling thump
      Maker m(rate, 0.08);
      m.noise(2500, 600, [](double t) { return 0.7 * env(t, 0.001, 0.018); });
      m.tone('s', [](double t) { return 110.0 + 110.0 * std::exp(-t / 0.02); }, [](double t) { return env(t, 0.002, 0.04); });
      return m.finish();
    }
    case eng::Sfx::Critical: {
      // a bright crack and a bell fifth above it
      Maker m(rate, 0.18);
      m.noise(6000, 1500, [](double t) { return 0.6 * env(t, 0.001, 0.012); });
      m.tone('t', [](double) { return 1320.0; }, [](double t) { return 0.5 * env(t, 0.002, 0.05); });
      m.tone('s', [](double) { return 1980.0; }, [](double t) { return 0.35 * env(t, 0.002, 0.04); });
      m.tone('s', [](double t) { return 120.0 + 180.0 * std::exp(-t / 0.03); }, [](double t) { return 0.7 * env(t, 0.002, 0.05); });
      return m.finish();
    }
    case eng::Sfx::Destroyed: {
      // a blast: noise whose brightness falls away, and a low boom
      Maker m(rate, 0.45);
      m.noise(3500, 150, [](double t) { return env(t, 0.003, 0.12); });
      m.tone('s', [](double t) { return 38.0 + 72.0 * std::exp(-t / 0.08); }, [](double t) { return 0.9 * env(t, 0.005, 0.16); });
      return m.finish();
    }
    case eng::Sfx::Purchase: {
      // a coin: two square notes, B5 then E6
      Maker m(rate, 0.3);
      m.tone('q', [](double) { return midi(83); }, [](double t) { return t < 0.07 ? env(t, 0.002, 0.06) : 0.0; });
      m.tone('q', [](double) { return midi(88); }, [](double t) { return env(t, 0.002, 0.09); }, 0.07);
      m.soften(6000);
      return m.finish();
    }
    case eng::Sfx::Button: {
      // a soft tick
      Maker m(rate, 0.05);
      m.tone('s', [](double t) { return 900.0 + 150.0 * std::exp(-t / 0.01); }, [](double t) { return env(t, 0.001, 0.012); });
      m.tone('s', [](double) { return 2100.0; }, [](double t) { return 0.3 * env(t, 0.001, 0.006); });
      return m.finish();
    }
    case eng::Sfx::BossDefeated: {
      // a long blast, then a fanfare up the C major chord (the music's key)
      Maker m(rate, 1.6);
      m.noise(2500, 80, [](double t) { return env(t, 0.005, 0.4); });
      m.tone('s', [](double t) { return 30.0 + 60.0 * std::exp(-t / 0.25); }, [](double t) { return env(t, 0.005, 0.45); });
      const int notes[4] = {72, 76, 79, 84};
      for (int i = 0; i < 4; ++i) {
        const double at = 0.28 + 0.12 * i, len = i == 3 ? 0.6 : 0.1;
        m.tone('t', [n = notes[i]](double) { return midi(n); }, noteLevel(len, 0.12, 0.9), at);
        m.tone('q', [n = notes[i]](double) { return midi(n); }, noteLevel(len, 0.12, 0.25), at, 0.25);
      }
      m.soften(7000);
      return m.finish();
    }
    case eng::Sfx::StageCleared: {
      // a quick rising arpeggio, G5 C6 E6, over a pop
      Maker m(rate, 0.4);
      m.noise(5000, 800, [](double t) { return 0.4 * env(t, 0.001, 0.015); });
      const int notes[3] = {79, 84, 88};
      for (int i = 0; i < 3; ++i) {
        const double at = 0.07 * i, len = i == 2 ? 0.14 : 0.06;
        m.tone('t', [n = notes[i]](double) { return midi(n); }, noteLevel(len, 0.05), at);
        m.tone('q', [n = notes[i]](double) { return midi(n); }, noteLevel(len, 0.05, 0.3), at, 0.3);
      }
      m.soften(7000);
      return m.finish();
    }
    case eng::Sfx::Reward: {
      // a sparkle: E6 G6 B6 E7 ringing, each with a slightly detuned twin
      Maker m(rate, 0.75);
      const int notes[4] = {88, 91, 95, 100};
      for (int i = 0; i < 4; ++i) {
        const double at = 0.08 * i;
        m.tone('s', [n = notes[i]](double) { return midi(n); }, noteLevel(0.05, 0.16), at);
        m.tone('s', [n = notes[i]](double) { return midi(n) * 1.006; }, noteLevel(0.05, 0.16, 0.6), at);
        m.tone('t', [n = notes[i]](double) { return midi(n) * 2.0; }, noteLevel(0.02, 0.06, 0.25), at);
      }
      return m.finish();
    }
    case eng::Sfx::Notice: {
      // a two-note chime, G5 then C6, on a bell's partials, softer than a reward
      Maker m(rate, 0.7);
      const int notes[2] = {79, 84};
      for (int i = 0; i < 2; ++i) {
        const double at = 0.11 * i;
        m.tone('s', [n = notes[i]](double) { return midi(n); }, noteLevel(0.06, 0.14), at);
        m.tone('s', [n = notes[i]](double) { return midi(n) * 2.76; }, noteLevel(0.01, 0.05, 0.2), at);
        m.tone('t', [n = notes[i]](double) { return midi(n) * 0.5; }, noteLevel(0.06, 0.12, 0.3), at);
      }
      m.soften(6000);
      return m.finish();
    }
  }
  return {};
}

float softLimit(float x) noexcept {
  constexpr float knee = 0.9f;
  const float a = std::fabs(x);
  if (a <= knee) return x;
  const float bent = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
  return std::copysign(std::min(bent, 0.9999f), x);
}

SfxMixer::SfxMixer(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 48000) {
  for (int k = 0; k < eng::kSfxKinds; ++k) sounds_[static_cast<size_t>(k)] = renderSfx(static_cast<eng::Sfx>(k), rate_);
  lastStart_.fill(INT64_MIN / 2);
  voices_.reserve(kMaxVoices);
}

float SfxMixer::random() noexcept {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  return static_cast<float>(noise_ >> 8) / 16777216.0f;
}

int SfxMixer::sounding(eng::Sfx s) const noexcept {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [s](const Voice& v) { return v.kind == s; }));
}

int SfxMixer::sounding() const noexcept { return static_cast<int>(voices_.size()); }

void SfxMixer::trigger(eng::Sfx s) {
  const auto k = static_cast<size_t>(s);
  if (k >= sounds_.size() || sounds_[k].empty()) return;
  const SfxMix& mix = sfxMix(s);
  if (static_cast<double>(now_ - lastStart_[k]) < mix.minGap * rate_) {
    ++skipped_[k];
    return;
  }
  lastStart_[k] = now_;
  ++started_[k];
  Voice v;
  v.pcm = &sounds_[k];
  v.kind = s;
  v.order = order_++;
  v.step = 1.0 + (random() - 0.5) * 0.08;
  v.gain = mix.gain * (0.85f + 0.15f * random());
  const float pan = (random() - 0.5f) * 0.3f;
  v.left = v.gain * (1.0f - pan);
  v.right = v.gain * (1.0f + pan);
  // the oldest of its kind at its limit, or the oldest of all when every voice sounds
  auto oldest = voices_.end();
  if (sounding(s) >= mix.maxVoices) {
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (it->kind == s && (oldest == voices_.end() || it->order < oldest->order)) oldest = it;
  } else if (static_cast<int>(voices_.size()) >= kMaxVoices) {
    oldest = std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) { return a.order < b.order; });
  }
  if (oldest != voices_.end())
    *oldest = v;
  else
    voices_.push_back(v);
}

void SfxMixer::setVolume(float volume) noexcept {
  volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
}

void SfxMixer::mix(float* out, int frames) noexcept {
  // the limiter lets go over about a tenth of a second
  const float release = 1.0f - std::exp(-1.0f / (0.12f * static_cast<float>(rate_)));
  for (int f = 0; f < frames; ++f) {
    float l = 0, r = 0;
    for (Voice& v : voices_) {
      const std::vector<float>& pcm = *v.pcm;
      const auto i = static_cast<size_t>(v.pos);
      if (i + 1 >= pcm.size()) continue;
      const auto frac = static_cast<float>(v.pos - static_cast<double>(i));
      const float x = pcm[i] + (pcm[i + 1] - pcm[i]) * frac;
      l += x * v.left;
      r += x * v.right;
      v.pos += v.step;
    }
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float want = peak > kBusCeiling ? kBusCeiling / peak : 1.0f;
    busGain_ = want < busGain_ ? want : busGain_ + (1.0f - busGain_) * release;
    out[f * 2] += l * busGain_ * volume_;
    out[f * 2 + 1] += r * busGain_ * volume_;
    ++now_;
  }
  std::erase_if(voices_, [](const Voice& v) { return static_cast<size_t>(v.pos) + 1 >= v.pcm->size(); });
}

}  // namespace front
