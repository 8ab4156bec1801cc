// The local games service's two files in the data folder: the player's profile
// (profile.json) and the leaderboards (leaderboards.json). Both are outside input
// (anything may have written them), so reading checks every field and bound; writing
// gives a text that reads back whole. Text work only: the service does the files,
// and the fuzz target feeds these any bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/GamesService.h"
#include "platform/SavedGames.h"

namespace plat {

// Bounds of what the files may hold. The cloud keeps a player's game under the
// player's id: an id it cannot name a game by is no id for this machine either.
inline constexpr std::size_t kMaxPlayerIdBytes = kMaxSavedGameNameBytes;
inline constexpr std::size_t kMaxDisplayNameBytes = 64;
inline constexpr std::size_t kLeaderboardHistoryLimit = 1000;
inline constexpr std::size_t kMaxLeaderboards = 64;
inline constexpr std::size_t kMaxPlayersPerLeaderboard = 1000;
// Both files are small; anything far larger is not ours.
inline constexpr std::uintmax_t kMaxGamesFileBytes = 16u << 20;
// The name of a player who gave none usable.
inline constexpr std::string_view kDefaultDisplayName = "플레이어";

// 1 to kMaxPlayerIdBytes of A-Z a-z 0-9 - _ . (it names saved-game files).
[[nodiscard]] bool validPlayerId(std::string_view id) noexcept;
// Well-formed UTF-8 of 1 to kMaxDisplayNameBytes without control characters (plain
// or C1): the name is drawn on screen.
[[nodiscard]] bool validDisplayName(std::string_view name) noexcept;

struct ProfileText {
  std::string playerId;     // empty when the text cannot serve
  std::string displayName;  // empty when it holds no usable one (the id still serves)
  // Why the text cannot serve at all, as the log says it ("is not valid JSON",
  // "holds no usable player id"); empty when it can.
  std::string problem;
};
[[nodiscard]] ProfileText readProfile(std::string_view text);
[[nodiscard]] std::string writeProfile(std::string_view playerId, std::string_view displayName);

struct LeaderboardBest {
  std::string displayName;
  std::int64_t score = 0;
  std::int64_t unixTime = 0;
  friend bool operator==(const LeaderboardBest&, const LeaderboardBest&) = default;
};
struct Leaderboard {
  std::map<std::string, LeaderboardBest> best;  // by player id
  std::deque<ScoreReport> history;              // oldest first, the newest kLeaderboardHistoryLimit
  friend bool operator==(const Leaderboard&, const Leaderboard&) = default;
};
using Leaderboards = std::map<std::string, Leaderboard, std::less<>>;

struct LeaderboardsText {
  Leaderboards boards;
  // Entries passed over: unusable ids, missing scores, beyond the bounds.
  std::size_t skipped = 0;
  // Why the text cannot serve at all ("is not valid JSON", "has no boards").
  std::string problem;
};
[[nodiscard]] LeaderboardsText readLeaderboards(std::string_view text);
[[nodiscard]] std::string writeLeaderboards(const Leaderboards& boards);

}  // namespace plat
