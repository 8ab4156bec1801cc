// The sound effects as a player hears them: each is a short clean sound, held fire
// never clips or drones (voice limits, gaps between starts, the bus limiter), and the
// output follows the world's cues, from the first one a game asks for.
#ifdef PI_HAVE_SDL
#include "sdl/Sfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/World.h"
#include "scenes/Music.h"
#include "sdl/AudioOut.h"

namespace {

using eng::Sfx;
constexpr int kRate = 48000;

float peak(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(Sfx, EveryEffectIsAShortCleanSound) {
  struct Case {
    Sfx s;
    double longest;  // seconds
  } cases[] = {{Sfx::Shot, 0.1},          {Sfx::Hit, 0.1},     {Sfx::Critical, 0.2},
               {Sfx::Destroyed, 0.5},     {Sfx::Purchase, 0.3}, {Sfx::Button, 0.06},
               {Sfx::BossDefeated, 1.7},  {Sfx::StageCleared, 0.45}, {Sfx::Reward, 0.8},
               {Sfx::Notice, 0.75}};
  ASSERT_EQ(std::size(cases), static_cast<size_t>(eng::kSfxKinds));
  for (const Case& c : cases) {
    const std::vector<float> pcm = front::renderSfx(c.s, kRate);
    ASSERT_FALSE(pcm.empty());
    EXPECT_LE(static_cast<double>(pcm.size()) / kRate, c.longest) << static_cast<int>(c.s);
    EXPECT_NEAR(peak(pcm), 1.0f, 1e-4f);
    for (float x : pcm) ASSERT_TRUE(std::isfinite(x));
    // starts from silence and stops at it: no click either end
    EXPECT_LT(std::fabs(pcm.front()), 0.2f) << static_cast<int>(c.s);
    EXPECT_LT(std::fabs(pcm.back()), 1e-3f) << static_cast<int>(c.s);
    // made once at another rate, it lasts as long
    EXPECT_NEAR(static_cast<double>(front::renderSfx(c.s, 44100).size()) / 44100, static_cast<double>(pcm.size()) / kRate,
                2e-4);
  }
}

// Five seconds of held fire over the field's music: twenty shots and hits a second,
// every third a critical, a planet breaking every 0.3 s, a purchase and a reward on
// top. The output stays below the last limiter's knee, the effects' bus under its ceiling,
// and no kind sounds more voices than its limit or starts more often than its gap.
TEST(Sfx, HeldFireNeverClipsOrDrones) {
  front::AudioOut out(false);
  eng::World world;
  auto* music = world.createObject("music")->addComponent<eng::AudioSource>();
  music->clip = music::track(0);
  music->volume = 1.0f;  // louder than the game ever plays it
  music->play();
  auto& cues = world.slot<eng::SoundCues>();
  out.follow(world);
  constexpr int kBlock = 800;  // a 60th of a second
  std::vector<float> block(kBlock * 2);
  float outPeak = 0;
  int frames = 0;
  for (int f = 0; f < 5 * 60; ++f) {
    if (f % 3 == 0) {
      cues.play(Sfx::Shot);
      cues.play(f % 9 == 0 ? Sfx::Critical : Sfx::Hit);
    }
    if (f % 18 == 0) cues.play(Sfx::Destroyed);
    if (f == 100) cues.play(Sfx::Purchase);
    if (f == 150) cues.play(Sfx::Reward);
    out.follow(world);
    out.render(block.data(), kBlock);
    outPeak = std::max(outPeak, peak(block));
    for (int k = 0; k < eng::kSfxKinds; ++k)
      ASSERT_LE(out.sfx().sounding(static_cast<Sfx>(k)), front::sfxMix(static_cast<Sfx>(k)).maxVoices);
    ASSERT_LE(out.sfx().sounding(), front::SfxMixer::kMaxVoices);
    ++frames;
  }
  // below the last limiter's knee: nothing is even bent, let alone clipped
  EXPECT_LT(outPeak, 0.9f);
  const double seconds = frames / 60.0;
  for (Sfx s : {Sfx::Shot, Sfx::Hit}) {
    EXPECT_LE(out.sfx().started(s), seconds / front::sfxMix(s).minGap + 1) << static_cast<int>(s);
    EXPECT_GT(out.sfx().skipped(s), 0u) << "held fire asks more often than the effect may start";
  }
  EXPECT_EQ(out.sfx().started(Sfx::Reward), 1u);

  // the effects' own bus alone, however many ask at once
  front::SfxMixer bus(kRate);
  std::vector<float> alone(kRate / 10 * 2, 0.0f);
  for (int k = 0; k < eng::kSfxKinds; ++k)
    for (int n = 0; n < 4; ++n) bus.trigger(static_cast<Sfx>(k));
  bus.mix(alone.data(), kRate / 10);
  EXPECT_LE(peak(alone), front::SfxMixer::kBusCeiling + 1e-4f);
  EXPECT_GT(peak(alone), 0.2f);
}

TEST(Sfx, TheLastLimiterIsTransparentBelowItsKneeAndNeverReachesFullScale) {
  for (float x : {0.0f, 0.3f, -0.7f, 0.9f}) EXPECT_EQ(front::softLimit(x), x);
  for (float x : {0.95f, 1.0f, 3.0f, 1e6f}) {
    EXPECT_LT(front::softLimit(x), 1.0f);
    EXPECT_GT(front::softLimit(x), 0.9f);
    EXPECT_EQ(front::softLimit(-x), -front::softLimit(x));
  }
}

// The output plays what the world asks for after it first looked, no cue twice, and
// a new world (a new game) starts from its own count.
TEST(Sfx, TheOutputPlaysEachNewCueOnce) {
  front::AudioOut out(false);
  auto world = std::make_unique<eng::World>();
  auto& cues = world->slot<eng::SoundCues>();
  cues.play(Sfx::Button);  // before the output first looked
  out.follow(*world);
  EXPECT_EQ(out.sfx().started(Sfx::Button), 0u);
  cues.play(Sfx::Reward);
  out.follow(*world);
  out.follow(*world);
  EXPECT_EQ(out.sfx().started(Sfx::Reward), 1u);
  cues.muted = true;
  cues.play(Sfx::Purchase);
  out.follow(*world);
  EXPECT_EQ(out.sfx().started(Sfx::Purchase), 0u) << "the music switch is off";
  world = std::make_unique<eng::World>();
  world->slot<eng::SoundCues>().play(Sfx::BossDefeated);
  out.follow(*world);
  EXPECT_EQ(out.sfx().started(Sfx::BossDefeated), 0u);
  world->slot<eng::SoundCues>().play(Sfx::BossDefeated);
  out.follow(*world);
  EXPECT_EQ(out.sfx().started(Sfx::BossDefeated), 1u);
}

// The player's effects volume scales the mix and follows the world's cues.
TEST(Sfx, TheEffectsVolumeScalesTheMix) {
  const auto peak = [](float volume) {
    front::AudioOut out(false);
    eng::World world;
    auto& cues = world.slot<eng::SoundCues>();
    out.follow(world);
    cues.volume = volume;
    cues.play(Sfx::Reward);
    out.follow(world);
    std::vector<float> pcm(2 * 4096, 0.0f);
    out.render(pcm.data(), 4096);
    float p = 0;
    for (float x : pcm) p = std::max(p, std::fabs(x));
    return p;
  };
  const float full = peak(1.0f);
  ASSERT_GT(full, 0.01f);
  EXPECT_NEAR(peak(0.5f), full * 0.5f, full * 0.05f);
  EXPECT_EQ(peak(0.0f), 0.0f);
  EXPECT_NEAR(peak(7.0f), full, full * 0.05f) << "a level past full is held to full";
}

TEST(AudioProbe, OnlyDriversThatCanFindSomethingAreTried) {
  const std::string_view sdl[] = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};
  struct Case {
    front::AudioMachine machine;
    const char* drivers;
  } cases[] = {
      {{false, false}, "pulseaudio,pipewire"},
      {{true, false}, "pulseaudio,alsa,sndio,pipewire"},
      {{false, true}, "pulseaudio,pipewire,dsp"},
      {{true, true}, "pulseaudio,alsa,sndio,pipewire,dsp"},
  };
  for (const Case& c : cases) EXPECT_EQ(front::quietAudioDrivers(sdl, c.machine), c.drivers);
  const std::string_view onlyAlsa[] = {"alsa", "dummy"};
  EXPECT_EQ(front::quietAudioDrivers(onlyAlsa, {}), "");
}

}  // namespace
#endif
