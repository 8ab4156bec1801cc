// The music: three looping tracks whose voices line up bar for bar.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/Music.h"

namespace {

TEST(Music, ThreeLoopingTracksWhoseVoicesLineUp) {
  for (int i = 0; i < music::kTracks; ++i) {
    const eng::AudioClipPtr t = music::track(i);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->name.empty());
    ASSERT_GE(t->voices.size(), 3u) << "melody, bass and pad at least";
    double length = -1;
    for (const eng::MusicVoice& v : t->voices) {
      ASSERT_FALSE(v.notes.empty());
      EXPECT_GT(v.volume, 0.0f);
      EXPECT_LE(v.volume, 1.0f);
      double beats = 0;
      int sounding = 0;
      for (const eng::Note& n : v.notes) {
        EXPECT_GT(n.beats, 0.0f);
        if (n.pitch >= 0) {
          ++sounding;
          EXPECT_GE(n.pitch, 21);
          EXPECT_LE(n.pitch, 108);
        }
        beats += n.beats;
      }
      EXPECT_GT(sounding, 0);
      // every voice loops on the same bar line, or the parts drift apart
      if (length < 0) length = beats;
      EXPECT_NEAR(beats, length, 1e-6) << "track " << i;
    }
    const double bars = length / 4.0;
    EXPECT_GE(bars, 16.0);
    EXPECT_LE(bars, 32.0);
    EXPECT_NEAR(bars, std::round(bars), 1e-6);
  }
  EXPECT_GE(music::track(0)->bpm, 90.0f);
  EXPECT_LE(music::track(0)->bpm, 100.0f);
  EXPECT_GT(music::track(1)->bpm, music::track(0)->bpm) << "the boss fight is faster";
}

}  // namespace
