// Synthesis: note events on a sample clock, band-limited edges for square and saw,
// an attack/decay/release envelope per note, soft clipping of the mix.
#include "sdl/Synth.h"

#include <algorithm>
#include <cmath>

namespace front {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// PolyBLEP: rounds the jump of a square or saw so it does not alias into a hiss.
float blep(double t, double dt) noexcept {
  // Just after the jump x runs from 0 to 1 and the correction from -1 to 0; just before it, the
  // branch below climbs from 0 to 1. At t = 0 a square's +1 becomes 0, the middle of its jump.
  if (t < dt) {
    const double x = t / dt;
    return static_cast<float>(x + x - x * x - 1.0);
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return static_cast<float>(x * x + x + x + 1.0);
  }
  return 0.0f;
}

float oscillator(eng::Wave w, double phase, double dt) noexcept {
  switch (w) {
    case eng::Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case eng::Wave::Triangle: return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
    case eng::Wave::Square: {
      float v = phase < 0.5 ? 1.0f : -1.0f;
      v += blep(phase, dt);
      // The falling edge sits at phase 0.5, so the same correction is shifted half a cycle and
      // subtracted.
      v -= blep(std::fmod(phase + 0.5, 1.0), dt);
      return v * 0.55f;
    }
    case eng::Wave::Saw: return (static_cast<float>(2.0 * phase - 1.0) - blep(phase, dt)) * 0.6f;
    case eng::Wave::Soft: {
      const double x = kTwoPi * phase;
      // The three weights add up to 1, which keeps the sum within -1..1.
      return static_cast<float>(std::sin(x) * 0.8 + std::sin(2.0 * x) * 0.15 + std::sin(3.0 * x) * 0.05);
    }
  }
  return 0.0f;
}

}  // namespace

std::shared_ptr<const Score> makeScore(const eng::AudioClip& clip, int sampleRate, bool loop) {
  auto s = std::make_shared<Score>();
  s->loop = loop;
  const double bpm = clip.bpm > 1.0f && std::isfinite(clip.bpm) ? clip.bpm : 100.0;
  // Samples in one beat: 120 bpm at 48000 Hz gives 24000.
  const double perBeat = 60.0 / bpm * sampleRate;
  const size_t n = clip.voices.size();
  for (size_t v = 0; v < n; ++v) {
    const eng::MusicVoice& voice = clip.voices[v];
    Score::Part part;
    part.wave = voice.wave;
    // voices spread a little across the stereo field
    part.pan = n > 1 ? (static_cast<float>(v) / static_cast<float>(n - 1) - 0.5f) * 0.5f : 0.0f;
    double beat = 0;
    for (const eng::Note& note : voice.notes) {
      const double beats = std::isfinite(note.beats) ? std::clamp(static_cast<double>(note.beats), 0.0, 64.0) : 0.0;
      // Both ends are rounded from the running beat count, not from summed sample lengths, so
      // rounding errors do not pile up and parts stay aligned.
      const auto start = static_cast<int64_t>(std::llround(beat * perBeat));
      beat += beats;
      const auto end = static_cast<int64_t>(std::llround(beat * perBeat));
      // A negative pitch is a rest: the beat has already moved on, so only the sound is left out.
      if (note.pitch < 0 || end <= start) continue;
      Score::Event e;
      e.start = start;
      e.end = end;
      // Pitch 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
      e.freq = static_cast<float>(440.0 * std::pow(2.0, (std::min(note.pitch, 127) - 69) / 12.0));
      e.amp = std::clamp(note.velocity, 0.0f, 1.0f) * std::clamp(voice.volume, 0.0f, 1.0f);
      part.events.push_back(e);
    }
    // The longest part sets the length, closing rests included; shorter parts stay silent until
    // the loop.
    s->length = std::max(s->length, static_cast<int64_t>(std::llround(beat * perBeat)));
    s->parts.push_back(std::move(part));
  }
  return s;
}

void Synth::play(std::shared_ptr<const Score> score) {
  // A call during a fade only replaces the waiting score; the fade carries on from where it was.
  // With nothing audible the swap is immediate.
  if (score_ && level_ * fade_ > 0.0f) {
    // fade the old track out, then start the new one
    pending_ = std::move(score);
    switching_ = true;
    return;
  }
  score_ = std::move(score);
  switching_ = false;
  pending_.reset();
  restart();
  fade_ = 1;
}

void Synth::restart() noexcept {
  pos_ = 0;
  const size_t n = score_ ? score_->parts.size() : 0;
  cursor_.assign(n, 0);
  phase_.assign(n, 0.0);
}

// The cursor only moves forward, so t must not go back without a restart(), and it must visit each
// note's first sample for the phase to reset.
float Synth::voiceSample(size_t p, int64_t t) noexcept {
  const Score::Part& part = score_->parts[p];
  size_t& i = cursor_[p];
  while (i < part.events.size() && part.events[i].end <= t) ++i;
  if (i >= part.events.size()) return 0.0f;
  const Score::Event& e = part.events[i];
  if (t < e.start) return 0.0f;
  if (t == e.start) phase_[p] = 0.0;
  const double rate = static_cast<double>(rate_);
  const double age = static_cast<double>(t - e.start) / rate;
  const double left = static_cast<double>(e.end - t) / rate;
  // attack 6 ms, decay to 70 % over 120 ms, release over the note's last 40 ms
  double env = std::min(1.0, age / 0.006);
  env *= 0.7 + 0.3 * std::exp(-age / 0.12);
  // Short notes release over 30 % of their length: a 0.1 s note takes 30 ms.
  const double release = std::min(0.04, static_cast<double>(e.end - e.start) / rate * 0.3);
  if (left < release) env *= left / release;
  const double dt = e.freq / rate;
  const float v = oscillator(part.wave, phase_[p], dt) * static_cast<float>(env) * e.amp;
  phase_[p] += dt;
  if (phase_[p] >= 1.0) phase_[p] -= std::floor(phase_[p]);
  return v;
}

void Synth::render(float* out, int frames) noexcept {
  const float step = 1.0f / (0.005f * static_cast<float>(rate_));  // full scale in 5 ms
  for (int f = 0; f < frames; ++f) {
    if (level_ < target_) level_ = std::min(target_, level_ + step);
    if (level_ > target_) level_ = std::max(target_, level_ - step);
    if (switching_) {
      fade_ -= step;
      if (fade_ <= 0.0f) {
        // A null pending score leaves score_ empty, and the loop then writes silence.
        score_ = std::move(pending_);
        pending_.reset();
        switching_ = false;
        restart();
        fade_ = 1;
      }
    }
    float l = 0, r = 0;
    // A track that does not loop stops with pos_ at its length and stays silent from there.
    if (score_ && score_->length > 0 && pos_ < score_->length) {
      for (size_t p = 0; p < score_->parts.size(); ++p) {
        const float v = voiceSample(p, pos_);
        const float pan = score_->parts[p].pan;
        // A pan of -0.25 gives 1.25 left and 0.75 right; the two always add up to 2.
        l += v * (1.0f - pan);
        r += v * (1.0f + pan);
      }
      // The position advances at zero gain too, so a muted track keeps running and comes back
      // further on.
      ++pos_;
      if (pos_ >= score_->length && score_->loop) restart();
    }
    const float g = level_ * fade_;
    // a gentle limiter keeps loud chords from clipping hard
    out[f * 2] = std::tanh(l * g);
    out[f * 2 + 1] = std::tanh(r * g);
  }
}

}  // namespace front
