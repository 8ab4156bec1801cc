// The planet field's sound: what a player does adds the cue of its effect (a shot, a
// hit, a planet destroyed, a purchase, a button), and with the effects' switch off no
// cue at all, the buttons' included; the options reach the mix at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/Manager.h"
#include "core/PlayerSettings.h"
#include "core/Services.h"
#include "engine/Audio.h"
#include "engine/Ui.h"
#include "field/CsGameManager.h"
#include "tests/support/FieldFixture.h"

namespace {

class FieldSoundTest : public FieldTest {
 protected:
  // The cues added while `act` runs and a frame after it.
  std::vector<eng::Sfx> cuesOf(const std::function<void()>& act) {
    const eng::SoundCues& c = world().slot<eng::SoundCues>();
    const uint64_t from = c.count();
    act();
    frames(1);
    std::vector<eng::Sfx> out;
    for (uint64_t i = from; i < c.count(); ++i) out.push_back(c.at(i));
    return out;
  }
  static bool has(const std::vector<eng::Sfx>& v, eng::Sfx s) { return std::find(v.begin(), v.end(), s) != v.end(); }
};

TEST_F(FieldSoundTest, WhatThePlayerDoesIsHeard) {
  play([](userInfo& u) { u.gold = 1'000'000; });
  frames(1);
  EXPECT_TRUE(has(cuesOf([&] { g()->attack(); }), eng::Sfx::Shot));
  CsPlanet* p = planetAt({0, 0, 0}, 1'000'000);
  EXPECT_TRUE(has(cuesOf([&] { p->takeHit(5, 0, {0, 0, 0}); }), eng::Sfx::Hit));
  EXPECT_TRUE(has(cuesOf([&] { p->takeHit(5, 1, {0, 0, 0}); }), eng::Sfx::Critical));
  EXPECT_TRUE(has(cuesOf([&] { p->takeHit(1'000'000, 0, {0, 0, 0}); }), eng::Sfx::Destroyed));
  EXPECT_TRUE(has(cuesOf([&] { g()->reinforce_inc(); }), eng::Sfx::Purchase));
  EXPECT_TRUE(has(cuesOf([&] { button("settingButton")->click(); }), eng::Sfx::Button));
}

// The effects have a switch of their own: the music switch leaves them alone, the
// effects' switch silences every cue (the buttons' included) from the next frame, and
// both choices are kept in the store for the next launch.
TEST_F(FieldSoundTest, EffectsFollowTheirOwnSwitchNotTheMusics) {
  play([](userInfo& u) {
    u.gold = 1'000'000;
    u.bgm = 1;
  });
  frames(1);
  EXPECT_TRUE(has(cuesOf([&] { g()->attack(); }), eng::Sfx::Shot)) << "the music switch silenced the effects";
  const auto click = [&](const char* path) { find(path)->getComponent<eng::Button>()->click(); };
  cuesOf([&] {
    click("settingButton");
    click("settingPanel/optionsButton");
    click("optionsPanel/sfxOff");
  });
  EXPECT_TRUE(cuesOf([&] {
                g()->attack();
                g()->Hud_On({0, 0, 0}, 5, 1);
                g()->reinforce_inc();
                click("optionsPanel/sfxVolumeUp");
              }).empty());
  EXPECT_FALSE(settings::soundChoices(*services().store).effects);
  cuesOf([&] {
    click("optionsPanel/sfxOn");
    click("optionsPanel/sfxVolumeDown");
    click("optionsPanel/sfxVolumeDown");
  });
  EXPECT_TRUE(has(cuesOf([&] { g()->attack(); }), eng::Sfx::Shot));
  EXPECT_FLOAT_EQ(world().slot<eng::SoundCues>().volume, 0.8f);
  const settings::SoundChoices kept = settings::soundChoices(*services().store);
  EXPECT_TRUE(kept.effects);
  EXPECT_EQ(kept.effectsVolume, 80);
  EXPECT_EQ(rec().bgm, 1) << "the effects' switch moved the music's";
}

// The music's volume scales the track's own level, and the short form of numbers
// reaches the counters at once.
TEST_F(FieldSoundTest, TheMusicVolumeAndTheNumberFormTakeEffectAtOnce) {
  play([](userInfo& u) { u.gold = 123'456'789; });
  frames(1);
  const auto click = [&](const char* path) { find(path)->getComponent<eng::Button>()->click(); };
  click("settingButton");
  click("settingPanel/optionsButton");
  for (int i = 0; i < 12; ++i) click("optionsPanel/musicVolumeDown");  // held at 0
  click("optionsPanel/musicVolumeUp");
  click("optionsPanel/shortOn");
  frames(1);
  Manager* m = Manager::instance.get();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->audioSource.get(), nullptr);
  EXPECT_FLOAT_EQ(m->audioSource.get()->volume, Manager::kMusicVolume * 0.1f);
  EXPECT_EQ(find("optionsPanel/musicVolumeText")->getComponent<eng::Text>()->text, "10%");
  EXPECT_EQ(g()->goldText.get()->text, "1.23억");
  click("optionsPanel/shortOff");
  frames(1);
  EXPECT_EQ(g()->goldText.get()->text, "123,456,789");
  EXPECT_FALSE(settings::shortNumbers(*services().store));
}

}  // namespace
