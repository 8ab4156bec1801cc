// The planet field's rules that need no scene: which kind the next planet is, the
// upgrade panel's texts and button states, the dimension line and price text.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct userInfo;
struct userReinforce;
struct userDimention;

namespace field {

// The kind (1..5) of the next planet by the record's kill counters: five kills of
// kind 1 bring one of kind 2, three kills of kinds 2, 3 or 4 one of the next kind.
[[nodiscard]] int chooseSpawnKind(const userInfo& u) noexcept;
// Spends the kills that a planet of `kind` costs (5 of kind 1, 3 of kinds 2..4).
void spendSpawnCounters(userInfo& u, int kind) noexcept;

// One upgrade at `level`: at its maximum (the last row), and whether `gold` buys the
// next level at `price`.
struct Upgrade {
  bool maxed = true;
  int64_t price = 0;
  bool affordable = false;
};
[[nodiscard]] Upgrade upgradeAt(int64_t level, int64_t gold, const userReinforce& t) noexcept;

// The nine texts of the upgrade panel, slots 0..8.
[[nodiscard]] std::array<std::string, 9> reinforceSlots(const userInfo& u, const userReinforce& t);
// Every value those texts are made of, given the three upgrades at the record's
// levels: while it stays the same, so do the texts (a panel makes them only then).
using ReinforceInputs = std::array<int64_t, 11>;
[[nodiscard]] ReinforceInputs reinforceInputs(const userInfo& u, const userReinforce& t, const Upgrade& inc,
                                              const Upgrade& pro, const Upgrade& per);

// The head-up line of the dimension level: "3차원\n(골드 30% 증가)".
[[nodiscard]] std::string dimHeadline(int64_t dim);

// The dimension shift at `dim`: at its maximum, and the price of the next level.
struct DimShift {
  bool maxed = true;
  int64_t price = 0;
};
[[nodiscard]] DimShift dimShiftAt(int64_t dim, const userDimention& t) noexcept;
// The dimension panel's message: the price and "골드 소모", or the end message.
[[nodiscard]] std::string dimPanelText(int64_t dim, const userDimention& t);

// The planet dungeon opens once all thirty bosses are beaten; before, its button tells
// the player so.
[[nodiscard]] constexpr bool planetDungeonOpen(int32_t bossCount) noexcept { return bossCount == 30; }

inline constexpr const char* kDimEndText = "더 이상 차원이동 할 수 없습니다.";

}  // namespace field
