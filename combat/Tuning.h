// The game's content numbers that no balance table holds: how many monster groups,
// relics, pets and pet looks the stage has, what the relics give, what a rebirth
// costs and how many kills unlock each aura. The scene builders, the components'
// defaults, the pictures' catalogue and the balance bot all read them from here, so
// a number is changed once and everywhere.
#pragma once
#include <array>
#include <cstdint>

namespace tuning {

// --- the stage ---
// A hundred stages a monster group; group 10 is the monster of the last stage.
inline constexpr int kMonsterGroups = 11;
inline constexpr int kStagesPerGroup = 100;
// One relic for each hundredth stage cleared, 1..10, and what each adds to the
// attack, in percent.
inline constexpr int kRelics = 10;
inline constexpr int kStagesPerRelic = 100;
inline constexpr std::array<int32_t, kRelics> kRelicPowers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
// Pets 1..3, each in the look of its level band 0..5.
inline constexpr int kPets = 3;
inline constexpr int kPetBands = 6;
// The gold a rebirth takes.
inline constexpr int64_t kRebirthGold = 10'000'000;

// --- the field ---
// Auras 1..5, and the lifetime kills of the aura's planet kind that unlock each (by
// aura number - 1).
inline constexpr int kAuras = 5;
inline constexpr std::array<int32_t, kAuras> kAuraKills{10000, 5000, 2000, 1000, 500};

}  // namespace tuning
