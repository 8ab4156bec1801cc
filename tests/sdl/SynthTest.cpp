// Music synthesis: notes on a sample clock, click-free envelopes and gain ramps,
// looping and switching tracks.
#ifdef PI_HAVE_SDL
#include "sdl/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/AudioClips.h"

namespace {

using testsupport::clip;

constexpr int kRate = 48000;

std::vector<float> run(front::Synth& s, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  s.render(out.data(), frames);
  return out;
}

float maxStep(const std::vector<float>& st) {
  float m = 0;
  for (size_t i = 2; i < st.size(); i += 2) m = std::max(m, std::fabs(st[i] - st[i - 2]));
  return m;
}

float peak(const std::vector<float>& st, size_t from = 0) {
  float m = 0;
  for (size_t i = from * 2; i < st.size(); ++i) m = std::max(m, std::fabs(st[i]));
  return m;
}

TEST(Score, NotesBecomeSampleSpansAtTheTempo) {
  auto c = clip({{60, 1, 1}, {-1, 0.5f, 1}, {69, 2, 0.5f}});
  const auto s = front::makeScore(*c, kRate, true);
  ASSERT_EQ(s->parts.size(), 1u);
  const auto& ev = s->parts[0].events;
  ASSERT_EQ(ev.size(), 2u);  // the rest makes no sound
  EXPECT_EQ(ev[0].start, 0);
  EXPECT_EQ(ev[0].end, 24000);
  EXPECT_NEAR(ev[0].freq, 261.63f, 0.01f);
  EXPECT_EQ(ev[1].start, 36000);
  EXPECT_EQ(ev[1].end, 84000);
  EXPECT_FLOAT_EQ(ev[1].freq, 440.0f);
  EXPECT_FLOAT_EQ(ev[1].amp, 0.5f);
  EXPECT_EQ(s->length, 84000);
  // the longest voice sets the track's length
  auto two = clip({{60, 1, 1}});
  two->voices.push_back(two->voices[0]);
  two->voices[1].notes = {{62, 3, 1}};
  EXPECT_EQ(front::makeScore(*two, kRate, true)->length, 72000);
}

TEST(Score, StrangeValuesAreTamed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto c = clip({{60, nan, 1}, {500, 1, 7}, {60, -3, 1}}, eng::Wave::Sine, 0);
  const auto s = front::makeScore(*c, kRate, true);
  ASSERT_EQ(s->parts[0].events.size(), 1u);
  const auto& e = s->parts[0].events[0];
  EXPECT_EQ(e.end - e.start, 28800);  // one beat at the fallback 100 bpm
  EXPECT_LT(e.freq, 13000.0f);        // pitch clamped to the MIDI range
  EXPECT_FLOAT_EQ(e.amp, 1.0f);
}

TEST(Synth, SilentWithoutATrackAndAudibleWithOne) {
  front::Synth s(kRate);
  EXPECT_EQ(peak(run(s, 4800)), 0.0f);
  s.play(front::makeScore(*clip({{69, 2, 1}}), kRate, true));
  EXPECT_GT(peak(run(s, 4800)), 0.3f);
}

TEST(Synth, NotesAndLoopsDoNotClick) {
  // a triangle starts at its peak: without an attack every note would click
  front::Synth s(kRate);
  s.play(front::makeScore(*clip({{69, 0.25f, 1}, {76, 0.25f, 1}, {-1, 0.25f}, {64, 0.25f, 1}}), kRate, true));
  const std::vector<float> out = run(s, kRate * 2);  // two passes of the track
  EXPECT_GT(peak(out), 0.3f);
  // steepest triangle slope at 659 Hz is 0.055 a sample
  EXPECT_LT(maxStep(out), 0.07f);
}

TEST(Synth, MuteFadesToSilenceWithinMillisecondsAndWithoutAClick) {
  front::Synth s(kRate);
  s.play(front::makeScore(*clip({{69, 8, 1}}, eng::Wave::Sine), kRate, true));
  std::vector<float> before = run(s, 4800);
  s.setGain(0);
  const std::vector<float> out = run(s, 960);
  EXPECT_EQ(peak(out, 300), 0.0f);  // silent after 6 ms
  before.insert(before.end(), out.begin(), out.end());
  EXPECT_LT(maxStep(before), 0.07f);
  s.setGain(1);
  const std::vector<float> back = run(s, 4800);
  EXPECT_GT(peak(back), 0.3f);
  // the track kept its time while muted
  EXPECT_EQ(s.position(), 4800 + 960 + 4800);
}

TEST(Synth, TrackLoopsOrEndsAsItsSourceAsks) {
  const auto c = clip({{69, 0.5f, 1}, {72, 0.5f, 1}});  // 24000 samples
  front::Synth loop(kRate);
  loop.play(front::makeScore(*c, kRate, true));
  const std::vector<float> two = run(loop, 48000);
  // the second pass repeats the first (past the first pass's fade-in)
  for (size_t i = 600; i < 24000; ++i) ASSERT_FLOAT_EQ(two[i * 2], two[(i + 24000) * 2]) << i;
  front::Synth once(kRate);
  once.play(front::makeScore(*c, kRate, false));
  const std::vector<float> out = run(once, 48000);
  EXPECT_GT(peak(out), 0.3f);
  EXPECT_EQ(peak(out, 24000), 0.0f);
}

TEST(Synth, SwitchingTracksFadesOutThenStartsTheNewOneFromItsBeginning) {
  front::Synth s(kRate);
  s.play(front::makeScore(*clip({{69, 8, 1}}, eng::Wave::Sine), kRate, true));
  std::vector<float> out = run(s, 4800);
  s.play(front::makeScore(*clip({{57, 8, 1}}, eng::Wave::Sine), kRate, true));
  const std::vector<float> after = run(s, 4800);
  out.insert(out.end(), after.begin(), after.end());
  EXPECT_LT(maxStep(out), 0.07f);
  // 5 ms of fade, then the new track counted from 0
  EXPECT_EQ(s.position(), 4800 - 240);
}

}  // namespace
#endif
