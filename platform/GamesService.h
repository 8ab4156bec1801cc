// The games service the game signs in with, reports scores to and keeps its cloud
// copy in: the interface, the local desktop service (a profile, leaderboards and saved
// games in the data folder) and a scripted fake for tests. Every completion reaches
// the game through eng::mainThread().
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SavedGames.h"

namespace plat {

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
};

class GamesService {
 public:
  using Done = std::function<void(bool ok)>;

  virtual ~GamesService() = default;

  // Signs the local player in. `done` runs on the frame thread at the earliest at the
  // next eng::mainThread().drain(), never inside this call.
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

  // The answer sign-in gives from now on (scenarios: `service signin ok|fail`). A real
  // online service may treat it as "fail when asked to", never as a forced success.
  virtual void setSignInResult(bool ok) = 0;

  // The leaderboard screen. The desktop has no screen of the service's own, so the
  // game's UI registers one, which draws from scores().
  void setLeaderboardScreen(std::function<void()> show) { leaderboardScreen_ = std::move(show); }
  // Opens it; logs a line when no screen has been registered.
  void showLeaderboards();

  // Saved games (one per player, named by the player id); nullptr for a service
  // that has none.
  [[nodiscard]] virtual SavedGames* savedGames() noexcept { return nullptr; }

  // Blocks until the background work handed over so far is done and its completions
  // are posted; a service without background work has nothing to wait for. Scripted
  // runs call it every frame so that completions land on the same frame every run.
  virtual void waitIdle() {}

 private:
  std::function<void()> leaderboardScreen_;
};

// A board id the services accept: 1 to 64 of the characters A-Z a-z 0-9 . _ -
// (it becomes a key of the leaderboard file).
[[nodiscard]] bool validLeaderboardId(std::string_view id) noexcept;

// The desktop's games service. The player's profile (profile.json: an id made once,
// "local-" and 16 hex digits, and a display name, from $USER or "플레이어") and the
// leaderboards (leaderboards.json: best score per player and board, and the newest
// kHistoryLimit reports of each board) live in the data folder; saved games are files
// in defaultSavedGamesFolder() (`<data folder>/cloud` or $PLANET_IDLE_CLOUD_DIR) or a
// folder the player picks. File work runs on a thread of its own, so a report or a
// save costs the frame nothing; its completion is posted to the frame thread after
// the file is written. Without threads (the browser) the file work runs on the frame
// thread as it is handed over, in the same order; completions still wait for the next
// drain.
enum class FileWork { OwnThread, FrameThread };

class LocalGamesService final : public GamesService {
 public:
  static constexpr std::string_view kProfileFile = "profile.json";
  static constexpr std::string_view kLeaderboardFile = "leaderboards.json";
  static constexpr std::size_t kHistoryLimit = 1000;
  static constexpr std::size_t kMaxBoards = 64;
  static constexpr std::size_t kMaxPlayersPerBoard = 1000;
  static constexpr std::size_t kMaxDisplayNameBytes = 64;

  explicit LocalGamesService(std::filesystem::path folder, FileWork work = FileWork::OwnThread);
  // Finishes the file work already handed over.
  ~LocalGamesService() override;
  LocalGamesService(const LocalGamesService&) = delete;
  LocalGamesService& operator=(const LocalGamesService&) = delete;

  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override;
  [[nodiscard]] std::string playerId() const override;
  [[nodiscard]] std::string displayName() const override;
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const override;
  void setSignInResult(bool ok) override;

  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }
  // The player's own folder for saved games (a setting), ahead of the environment.
  void setSavedGamesFolder(std::filesystem::path folder) { savedGames_.setFolder(std::move(folder)); }
  [[nodiscard]] std::filesystem::path savedGamesFolder() const { return savedGames_.folder(); }

  // A board's reports, oldest first.
  [[nodiscard]] std::vector<ScoreReport> history(std::string_view leaderboardId) const;
  // Blocks until the file work handed over so far is done (its completions posted).
  void waitIdle() override;

 private:
  struct Best {
    std::string displayName;
    std::int64_t score = 0;
    std::int64_t unixTime = 0;
  };
  struct Board {
    std::map<std::string, Best> best;  // by player id
    std::deque<ScoreReport> history;
  };

  void post(std::function<void()> job);
  void workLoop();
  void loadBoards();
  [[nodiscard]] bool saveBoards();
  [[nodiscard]] bool signInOnWorker();

  std::filesystem::path folder_;

  mutable std::mutex mutex_;
  bool signInOk_ = true;
  bool signedIn_ = false;
  std::string playerId_;
  std::string displayName_;
  std::map<std::string, Board, std::less<>> boards_;

  std::mutex jobMutex_;
  std::condition_variable jobCv_;
  std::deque<std::function<void()>> jobs_;
  bool working_ = false;
  bool stop_ = false;
  bool ownThread_ = true;
  // Its requests run on the worker, so it goes after the worker's state.
  FolderSavedGames savedGames_;
  std::thread worker_;
};

// Scripted answers for tests: no files, no threads. Completions are posted through
// eng::mainThread() like the real ones, and the state they report (signed in, the
// board) changes only when they run.
class FakeGamesService final : public GamesService {
 public:
  explicit FakeGamesService(std::string playerId = "fake-player", std::string displayName = "테스트");

  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override;
  [[nodiscard]] std::string playerId() const override;
  [[nodiscard]] std::string displayName() const override;
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const override;
  void setSignInResult(bool ok) override;

  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }
  [[nodiscard]] FakeSavedGames& fakeSavedGames() noexcept { return savedGames_; }

  void setReportResult(bool ok);
  [[nodiscard]] int signInCalls() const;
  // Every report asked for, answered or not, in order: (board, score).
  [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> reports() const;

 private:
  struct State {
    std::string playerId;
    std::string displayName;
    bool signInOk = true;
    bool reportOk = true;
    bool signedIn = false;
    int signInCalls = 0;
    std::vector<std::pair<std::string, std::int64_t>> reports;
    std::map<std::string, std::int64_t, std::less<>> best;
  };
  // Shared with the posted completions, which may run after the fake is gone.
  std::shared_ptr<State> state_;
  FakeSavedGames savedGames_;
};

}  // namespace plat
