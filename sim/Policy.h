// The bot's policy: what a player who wants the fastest progress does next, decided
// from the record and the balance tables through the game's own rule functions
// (prices, damage, criticals, boss hit points). The simulator and the tests that
// play the real game headless ask the same functions.
//
// The rules it follows:
// - fire is always held (policy "hold"), or never touched so that only the automatic
//   shot every 3 s fires (policy "auto");
// - in the field it buys what raises its income most for the gold: an upgrade for the
//   share it adds to the expected damage of a hit, the dimension shift for the share
//   it adds to the gold of a planet; it waits for the better one when it cannot yet
//   pay it (a level of critical chance that adds nothing until the next whole
//   percent is weighed with the levels up to it);
// - it enters the boss room when the expected damage of held fire over the fight's
//   30 s (at 20 shots a second, four fifths of them counted, for the flight) beats
//   the boss's hit points; after the thirtieth boss it goes on to the stage;
// - in the stage it buys a pet whenever its currency pays the next level (the first
//   pet with leather, the others with stones);
// - it never watches a video (the video service of the simulator has none).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct userInfo;
struct userReinforce;
struct userDimention;
struct userBoss;

namespace sim {

enum class Fire { Hold, Auto };

struct Policy {
  std::string name = "hold";
  Fire fire = Fire::Hold;
};
// "hold" or "auto"; false for another name.
bool policyNamed(std::string_view name, Policy& out);

// The purchases of the field.
enum class Buy { None, Attack, CritDamage, CritChance, Dimension };
[[nodiscard]] const char* buyName(Buy b) noexcept;

// The expected damage of one hit at the record's levels.
[[nodiscard]] double expectedHit(const userInfo& u, const userReinforce& t) noexcept;

// The best purchase for the gold and whether the record can pay it now.
struct Choice {
  Buy what = Buy::None;
  int64_t price = 0;
  bool affordable = false;
};
[[nodiscard]] Choice bestPurchase(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept;

// Shots a second with fire held (one every 0.05 s) and the share of them that reach
// the boss within the fight.
inline constexpr double kHeldShotsPerSecond = 20.0;
inline constexpr double kBossFightSeconds = 30.0;
inline constexpr double kBossShareCounted = 0.8;
// Whether the next boss falls to held fire at the record's levels.
[[nodiscard]] bool bossWinnable(const userInfo& u, const userReinforce& rein, const userBoss& bosses) noexcept;

}  // namespace sim
