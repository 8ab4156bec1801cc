// The player's choices kept beside the record: a stray value in the store reads as
// the default or is held to its range, never as something the player did not choose.
#include "core/PlayerSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerSettings, SoundChoicesReadStrayValuesAsTheDefaultOrHeldToTheScale) {
  const struct {
    const char* effects;
    const char* volume;
    bool on;
    int read;
  } cases[] = {
      {nullptr, nullptr, true, 100}, {"0", "40", false, 40}, {"1", "0", true, 0},     {"yes", "-5", true, 0},
      {"", "250", true, 100},        {"0", "x", false, 100}, {"0", "99999999999", false, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume ? c.volume : "(none)");
    eng::MemoryStore store;
    if (c.effects) store.setString("sfx", c.effects);
    if (c.volume) store.setString("sfxVolume", c.volume);
    const settings::SoundChoices s = settings::soundChoices(store);
    EXPECT_EQ(s.effects, c.on);
    EXPECT_EQ(s.effectsVolume, c.read);
    EXPECT_EQ(s.musicVolume, 100);
  }
}

TEST(PlayerSettings, ChoicesSurviveTheStoreAndShortNumbersStayOffUnlessChosen) {
  eng::MemoryStore store;
  EXPECT_FALSE(settings::shortNumbers(store));
  store.setString("shortNumbers", "true");
  EXPECT_FALSE(settings::shortNumbers(store)) << "only the game's own \"1\" turns it on";
  settings::setShortNumbers(store, true);
  EXPECT_TRUE(settings::shortNumbers(store));
  const settings::SoundChoices chosen{false, 30, 70};
  settings::setSoundChoices(store, chosen);
  EXPECT_EQ(settings::soundChoices(store), chosen);
  EXPECT_GE(store.flushes(), 2);
}

}  // namespace
