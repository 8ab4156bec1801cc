// The bot's policy: what a player who wants the fastest progress does next, decided
// from the record and the balance tables through the game's own rule functions
// (prices, damage, criticals, auras, boss and stage hit points, regeneration, the
// pets' strike and leather, the rebirth's stones). The simulator and the tests that
// play the real game headless ask the same functions.
//
// The rules it follows:
// - fire is always held (policy "hold"), or never touched so that only the automatic
//   shot every 3 s fires (policy "auto");
// - it wears the strongest aura it has unlocked as soon as it has it (it is free);
//   "+no-aura" never wears one;
// - in the field it buys what raises its income most for the gold: an upgrade for the
//   share it adds to the expected damage of a hit, the dimension shift for the share
//   it adds to the gold of a planet; it waits for the better one when it cannot yet
//   pay it (a level of critical chance that adds nothing until the next whole
//   percent is weighed with the levels up to it);
// - it enters the boss room when the expected damage of held fire over the fight's
//   30 s (at 20 shots a second, four fifths of them counted, for the flight) beats
//   the boss's hit points; until then it farms the field; after the thirtieth boss it
//   goes on to the stage;
// - in the stage it fights the monster while the monster would fall within a minute
//   of its fire against the regeneration (`stageKillSeconds`), and gives it up after
//   two minutes without a kill; it buys a pet level whenever its currency pays one
//   (the first pet with leather, the others with stones, the cheaper of the two
//   first);
// - stuck in the stage, it rebirths when that pays (`rebirthPays`): the leather of
//   climbing again to where it stands buys levels of the first pet that raise its
//   stage hit more than the rebirth's gold would in upgrades. It saves its gold for
//   the rebirth in the field meanwhile;
// - otherwise, stuck, it farms the field (the stage's way back is locked for a minute
//   after each crossing) and returns once the monster it stopped at would fall;
// - videos ("+videos"): it watches a stone video (100 stones) every half hour of play,
//   wherever it is; the buffs the other two videos name are in force all the time, so
//   it leaves those alone. Without "+videos" (the default) it never watches one.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct userInfo;
struct userReinforce;
struct userDimention;
struct userBoss;
struct userPat;
struct userMonster;

namespace stage {
struct StageAttack;
}

namespace sim {

enum class Fire { Hold, Auto };

struct Policy {
  std::string name = "hold";
  Fire fire = Fire::Hold;
  bool aura = true;
  bool videos = false;
};
// "hold" or "auto", each with "+no-aura" and "+videos" after it in any order
// ("hold+videos"); false for another name.
bool policyNamed(std::string_view name, Policy& out);

// The purchases of the field.
enum class Buy { None, Attack, CritDamage, CritChance, Dimension };
[[nodiscard]] const char* buyName(Buy b) noexcept;

// The critical share of a chance in percent: the roll draws 1..100, and the game's
// rule says which of them are critical.
[[nodiscard]] double criticalShare(float percent) noexcept;
// The mean factor the worn aura puts on a critical hit, over its roll of 1..100.
[[nodiscard]] double auraFactor(int32_t putAura) noexcept;

// The expected damage of one hit at the record's levels, in the field and the boss
// room (the worn aura included).
[[nodiscard]] double expectedHit(const userInfo& u, const userReinforce& t) noexcept;

// The best purchase for the gold and whether the record can pay it now.
struct Choice {
  Buy what = Buy::None;
  int64_t price = 0;
  bool affordable = false;
};
[[nodiscard]] Choice bestPurchase(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept;

// bestPurchase, remembered while the levels it reads stay the same: between most
// decisions only the gold changes, and with it only whether the choice is affordable.
// Forget it when the tables may have been read again (a new scene).
class PurchaseMemo {
 public:
  [[nodiscard]] Choice operator()(const userInfo& u, const userReinforce& rein, const userDimention& dim) noexcept;
  void forget() noexcept { valid_ = false; }

 private:
  bool valid_ = false;
  std::array<int64_t, 6> key_{};
  Choice choice_;
};

// Shots a second with fire held (one every 0.05 s) and the share of them that reach
// the boss within the fight.
inline constexpr double kHeldShotsPerSecond = 20.0;
inline constexpr double kAutoShotsPerSecond = 1.0 / 3.0;
inline constexpr double kBossFightSeconds = 30.0;
inline constexpr double kBossShareCounted = 0.8;
[[nodiscard]] double shotsPerSecond(const Policy& p) noexcept;
// Whether the next boss falls to held fire at the record's levels.
[[nodiscard]] bool bossWinnable(const userInfo& u, const userReinforce& rein, const userBoss& bosses) noexcept;

// --- the stage ---

// What the stage's rules read.
struct StageTables {
  const userReinforce& rein;
  const userPat& pat;
  const userMonster& monster;
  std::span<const int32_t> relicPowers;  // the stage monster's PelicPower
};

// The bot fights a stage monster that would fall within this, and gives one up after
// the second figure without a kill (the estimate is a mean; the dice may run worse).
inline constexpr double kStageKillLimitSeconds = 60.0;
inline constexpr double kStageGiveUpSeconds = 120.0;

// The expected damage of one stage hit (critical share, aura roll).
[[nodiscard]] double expectedStageHit(const stage::StageAttack& a) noexcept;
[[nodiscard]] double expectedStageHit(const userInfo& u, const StageTables& t) noexcept;
// Seconds for `shots` a second to bring down the monster of `stageCount` against its
// regeneration of 15 % every 3 s, after the pets' opening strike; a very large number
// when the regeneration wins.
[[nodiscard]] double stageKillSeconds(const userInfo& u, const StageTables& t, int64_t stageCount,
                                      double shots) noexcept;
// Whether the monster the record stands at falls within kStageKillLimitSeconds.
[[nodiscard]] bool stageWinnable(const userInfo& u, const StageTables& t, double shots) noexcept;

// Whether a rebirth pays at the record's stage for `price` gold (the gold in hand is
// not asked: the bot saves for it): the leather of stages 1..the current one again,
// spent on the first pet, raises the stage hit more than `price` gold spent on the
// field's upgrades by the purchase rule would. At least ten stages must be cleared
// (below that it pays no stone).
[[nodiscard]] bool rebirthPays(const userInfo& u, const StageTables& t, int64_t price) noexcept;

// rebirthPays, remembered while what it reads stays the same (the bot asks it every
// decision while it saves, and only its gold changes then). Forget it with the tables.
class RebirthMemo {
 public:
  [[nodiscard]] bool operator()(const userInfo& u, const StageTables& t, int64_t price) noexcept;
  void forget() noexcept { valid_ = false; }

 private:
  bool valid_ = false;
  std::array<int64_t, 12> key_{};
  bool pays_ = false;
};

// The aura the bot wears: the strongest one unlocked by lifetime kills against the
// aura panel's thresholds, 0 for none.
[[nodiscard]] int32_t strongestAura(const userInfo& u, std::span<const int32_t> thresholds) noexcept;

}  // namespace sim
