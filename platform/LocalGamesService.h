// The desktop's games service: a profile, leaderboards and saved games in the data
// folder, worked on a thread of its own.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/GamesService.h"
#include "platform/GamesServiceSwitches.h"
#include "platform/LocalGamesFiles.h"
#include "platform/SavedGames.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

// The desktop's games service. The player's profile (profile.json: an id made once,
// "local-" and 16 hex digits, and a display name, from $USER or "플레이어") and the
// leaderboards (leaderboards.json: best score per player and board, and the newest
// kHistoryLimit reports of each board) live in the data folder; saved games are files
// in defaultSavedGamesFolder() (`<data folder>/cloud` or $PLANET_IDLE_CLOUD_DIR) or a
// folder the player picks. File work runs on a thread of its own, so a report or a
// save costs the frame nothing; its completion (and any line for the log) is posted
// to the frame thread's queue `frame` after the file is written. Without threads (the
// browser) the file work runs on the frame thread as it is handed over, in the same
// order; completions still wait for the queue's next drain.
//
// The profile is what ties a player to the saved games kept under their id. When it
// is missing or damaged, the id is taken back from the player as the game's own
// record names them (storedPlayer()) before a new one is ever made; a damaged profile
// is kept aside as profile.json.bad-<UTC time>, the newest kKeptAside of them. One
// the system will not let be read (another user's, mode 0600) is kept as it is and
// not written this run; a profile that cannot be written (a full disk) does not stop
// the sign-in. Either is told by problem().
enum class FileWork { OwnThread, FrameThread };

class LocalGamesService final : public GamesService, public GamesServiceSwitches {
 public:
  static constexpr std::string_view kProfileFile = "profile.json";
  static constexpr std::string_view kLeaderboardFile = "leaderboards.json";
  static constexpr std::size_t kHistoryLimit = kLeaderboardHistoryLimit;
  static constexpr std::size_t kMaxBoards = kMaxLeaderboards;
  static constexpr std::size_t kMaxPlayersPerBoard = kMaxPlayersPerLeaderboard;
  // Damaged profiles and leaderboard files set aside: the newest this many survive.
  static constexpr int kKeptAside = 8;

  // The player the game's stored record names: its id and display name, empty when
  // there is no record. Outside input, checked like the profile's own fields.
  struct StoredPlayer {
    std::string id;
    std::string displayName;
  };
  using StoredPlayerSource = std::function<StoredPlayer()>;

  // `frame` must outlive the service.
  LocalGamesService(eng::MainThreadQueue& frame, std::filesystem::path folder, FileWork work = FileWork::OwnThread);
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

  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }
  // The player's own folder for saved games (a setting), ahead of the environment.
  void setSavedGamesFolder(std::filesystem::path folder) { savedGames_.setFolder(std::move(folder)); }
  [[nodiscard]] std::filesystem::path savedGamesFolder() const { return savedGames_.folder(); }

  // A board's reports, oldest first.
  [[nodiscard]] std::vector<ScoreReport> history(std::string_view leaderboardId) const;
  // Blocks until the file work handed over so far is done (its completions posted).
  void waitIdle() override;

  // --- switches for scripts and tests ---
  void setSignInResult(bool ok) override;
  // Where a sign-in finds the stored player when the profile cannot tell; asked on
  // the frame thread, in signIn(). The host reads its store.
  void setStoredPlayer(StoredPlayerSource source) { storedPlayer_ = std::move(source); }
  [[nodiscard]] SavedGameFailures& savedGameFailures() noexcept override { return savedGames_; }
  // For tests: asked on the service's thread before opening the profile for reading
  // ("read profile") and before writing it ("write profile"); an errno it returns makes
  // that step fail as the system would, 0 lets it run.
  using FileFaults = std::function<int(std::string_view step)>;
  void setFileFaults(FileFaults faults);
  // Why the profile is not kept (it cannot be read, or cannot be written: a full
  // disk); empty while it is. A second line, when there is one, says how to mend it.
  [[nodiscard]] std::string problem() const override;

 private:
  void post(std::function<void()> job);
  void workLoop();
  void loadBoards();
  [[nodiscard]] bool saveBoards();
  [[nodiscard]] bool signInOnWorker(const StoredPlayer& stored);
  [[nodiscard]] int injected(std::string_view step) const;
  void setProblem(std::string reason);

  eng::MainThreadQueue& frame_;
  std::filesystem::path folder_;
  // Frame thread only.
  StoredPlayerSource storedPlayer_;

  mutable std::mutex mutex_;
  bool signInOk_ = true;
  bool signedIn_ = false;
  std::string playerId_;
  std::string displayName_;
  Leaderboards boards_;
  FileFaults fileFaults_;
  std::string problem_;
  // The leaderboard file could not be read: it is never written this run.
  bool boardsKept_ = false;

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

}  // namespace plat
