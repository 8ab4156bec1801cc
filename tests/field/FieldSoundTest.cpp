// The planet field's sound: what a player does adds the cue of its effect (a shot, a
// hit, a planet destroyed, a purchase, a button), and with the music switch off no
// cue at all, the buttons' included.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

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

TEST_F(FieldSoundTest, WithTheMusicSwitchOffNothingIsHeard) {
  play([](userInfo& u) {
    u.gold = 1'000'000;
    u.bgm = 1;
  });
  frames(1);
  EXPECT_TRUE(cuesOf([&] {
                g()->attack();
                g()->Hud_On({0, 0, 0}, 5, 1);
                g()->reinforce_inc();
                button("settingButton")->click();
              }).empty());
  // switched on in the settings: heard again from the next frame
  cuesOf([&] { find("settingPanel/bgmOn")->getComponent<eng::Button>()->click(); });
  EXPECT_EQ(rec().bgm, 0);
  EXPECT_TRUE(has(cuesOf([&] { g()->attack(); }), eng::Sfx::Shot));
}

}  // namespace
