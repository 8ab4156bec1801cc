// The games service the game signs in with, reports scores to and keeps its cloud
// copy in, as the interface a port swaps. The desktop's own service is
// LocalGamesService, the scripted one for tests FakeGamesService, and NullGamesService
// the one of a build that has none. Every completion reaches the game through the
// frame thread's queue the service was given.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SavedGames.h"

namespace plat {

class OnlineAccount;

// One line of a leaderboard screen: a player's best score on that board.
struct LeaderboardEntry {
  int rank = 0;  // 1 is the best
  std::string playerId;
  std::string displayName;
  std::int64_t score = 0;
  std::int64_t unixTime = 0;  // seconds since 1970 when this best was reported
};

// One report, kept in a board's history whether or not it beat the best.
struct ScoreReport {
  std::string playerId;
  std::int64_t score = 0;
  std::int64_t unixTime = 0;
  friend bool operator==(const ScoreReport&, const ScoreReport&) = default;
};

class GamesService {
 public:
  using Done = std::function<void(bool ok)>;

  virtual ~GamesService() = default;

  // Signs the local player in. `done` runs on the frame thread at the earliest at the
  // next drain of the service's frame queue, never inside this call.
  virtual void signIn(Done done) = 0;
  [[nodiscard]] virtual bool signedIn() const = 0;
  // The signed-in player's id and display name; empty while nobody is signed in.
  [[nodiscard]] virtual std::string playerId() const = 0;
  [[nodiscard]] virtual std::string displayName() const = 0;

  // Reports `score` to the board `leaderboardId` (higher is better). done(false) when
  // nobody is signed in, the id is not a usable one, or the score could not be kept.
  virtual void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) = 0;
  // The board as its screen shows it: each player's best, best first (ties: earlier
  // report first). Empty for a board nobody has reported to.
  [[nodiscard]] virtual std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const = 0;

  // The leaderboard screen. The desktop has no screen of the service's own, so the
  // game's UI registers one, which draws from scores().
  void setLeaderboardScreen(std::function<void()> show) { leaderboardScreen_ = std::move(show); }
  // Opens it; logs a line when no screen has been registered.
  void showLeaderboards();

  // Saved games (one per player, named by the player id); nullptr for a service
  // that has none.
  [[nodiscard]] virtual SavedGames* savedGames() noexcept { return nullptr; }

  // The player's account on a server, for the settings panel; nullptr for a service
  // of this machine alone.
  [[nodiscard]] virtual OnlineAccount* account() noexcept { return nullptr; }

  // Blocks until the background work handed over so far is done and its completions
  // are posted; a service without background work has nothing to wait for. Scripted
  // runs call it every frame so that completions land on the same frame every run.
  virtual void waitIdle() {}

  // Why what the service keeps of the player on this machine is not being kept, in a
  // few words for the player; empty while it is (and for a service that keeps nothing).
  [[nodiscard]] virtual std::string problem() const { return {}; }

 private:
  std::function<void()> leaderboardScreen_;
};

// A board id the services accept: 1 to 64 of the characters A-Z a-z 0-9 . _ -
// (it becomes a key of the leaderboard file).
[[nodiscard]] bool validLeaderboardId(std::string_view id) noexcept;

}  // namespace plat
