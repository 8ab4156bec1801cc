// The window's music output follows the world's music source: its track, its mute and
// its restarts.
#ifdef PI_HAVE_SDL
#include "sdl/AudioOut.h"

#include <gtest/gtest.h>

#include "engine/World.h"
#include "sdl/Synth.h"
#include "tests/support/AudioClips.h"

namespace {

using testsupport::clip;

// The world's music as the window follows it (no device: the synthesiser is only
// inspected).
TEST(AudioOut, FollowsThePlayingSourceItsMuteAndItsRestarts) {
  eng::World world;
  front::AudioOut out(false);
  EXPECT_FALSE(out.hasDevice());
  auto* src = world.createObject("music")->addComponent<eng::AudioSource>();
  src->clip = clip({{60, 1, 1}});
  src->volume = 0.5f;
  out.follow(world);
  EXPECT_EQ(out.synth().score(), nullptr);  // not playing yet
  src->play();
  out.follow(world);
  const front::Score* first = out.synth().score();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(out.synth().gain(), 0.5f);
  src->mute = true;
  out.follow(world);
  EXPECT_FLOAT_EQ(out.synth().gain(), 0.0f);
  EXPECT_EQ(out.synth().score(), first);  // muted, the same track runs on
  src->mute = false;
  src->play();  // a restart
  out.follow(world);
  EXPECT_NE(out.synth().score(), first);
  EXPECT_FLOAT_EQ(out.synth().gain(), 0.5f);
  const front::Score* second = out.synth().score();
  out.follow(world);
  EXPECT_EQ(out.synth().score(), second);  // nothing changed, nothing restarted
  src->clip = clip({{64, 1, 1}});
  out.follow(world);
  EXPECT_NE(out.synth().score(), second);
  src->gameObject()->setActive(false);
  out.follow(world);
  EXPECT_EQ(out.synth().score(), nullptr);
}

}  // namespace
#endif
