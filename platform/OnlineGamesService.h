// The games service of a server the player names (--server, or "server = URL" in the
// data folder's settings.txt): sign-in, the two leaderboards and the cloud copy over
// HTTP, with this machine's own service kept beside it for when the server cannot be
// reached.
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
#include <vector>

#include "platform/GamesService.h"
#include "platform/LocalGamesService.h"
#include "platform/OnlineAccount.h"
#include "platform/OnlineHttp.h"
#include "platform/OnlineWire.h"
#include "platform/SavedGames.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

class OnlineGamesService;

// The cloud copy on the server: a version per save, so that a commit from a device
// that has not seen the newest copy is told so (a conflict), never written over it.
// A conflict is settled as the folder settles its copies: the longest played time
// wins, and the losing copy is kept aside in the saved-games folder as
// "online-<file>.superseded-<UTC time>".
class OnlineSavedGames final : public SavedGames {
 public:
  explicit OnlineSavedGames(OnlineGamesService& service) : service_(service) {}
  void open(std::string name, Opened done) override;
  void commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes, std::chrono::milliseconds playedTime,
              std::string description, Written done) override;
  void read(const SavedGameInfo& game, Read done) override;

 private:
  OnlineGamesService& service_;
};

// Requests run one at a time on a thread of the service's own and their completions
// are posted to the frame thread's queue `frame`, as the local service does.
//
// The account (a player id and a secret token the server gave this device) is kept in
// the data folder's online-account.json (mode 0600, one account per server), made at
// the first sign-in and never written to the log. Offline first: while the server
// cannot be reached the game sees this machine's own service (its player, its boards),
// every score is also kept in online-scores.json until the server has taken it, and
// the service tries again with a growing wait; the log says once that it is offline.
class OnlineGamesService final : public GamesService, public OnlineAccount {
 public:
  static constexpr std::string_view kAccountFile = "online-account.json";
  static constexpr std::string_view kQueueFile = "online-scores.json";
  // The boards the server keeps (the game's two).
  static constexpr std::string_view kBoards[2] = {"leaderboard_bosses", "leaderboard_stage"};
  // A board read longer ago than this is read again when the game looks at it.
  static constexpr std::chrono::seconds kBoardsFresh{30};

  // `server` is a normalized address (normalizeServerUrl); `transport` reaches it.
  // `frame` must outlive the service.
  // Without threads (the browser) every request runs on the frame thread as it is
  // handed over, a retry that is due before the next one; completions still wait for
  // the queue's next drain.
  OnlineGamesService(eng::MainThreadQueue& frame, std::filesystem::path folder, std::string server,
                     std::unique_ptr<HttpTransport> transport, FileWork work = FileWork::OwnThread);
  // Finishes the work already handed over (without waiting on the network: what was
  // not sent waits on disk for the next run).
  ~OnlineGamesService() override;
  OnlineGamesService(const OnlineGamesService&) = delete;
  OnlineGamesService& operator=(const OnlineGamesService&) = delete;

  // This machine's service behind it (the host gives it the stored record's player).
  [[nodiscard]] LocalGamesService& local() noexcept { return local_; }

  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override;
  [[nodiscard]] std::string playerId() const override;
  [[nodiscard]] std::string displayName() const override;
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const override;
  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }
  [[nodiscard]] OnlineAccount* account() noexcept override { return this; }
  void waitIdle() override;
  [[nodiscard]] std::string problem() const override;

  [[nodiscard]] Status accountStatus() const override;
  void requestTransferCode(CodeDone done) override;
  void claimTransferCode(std::string typed, ClaimDone done) override;

  // The scores waiting for the server, in the order they were earned.
  [[nodiscard]] std::vector<online::QueuedScore> queuedScores() const;
  // For tests: the first wait before trying the server again, doubled up to `longest`.
  void setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds longest);
  // For tests: how long a board read stays fresh (kBoardsFresh unless set).
  void setBoardsFreshFor(std::chrono::milliseconds fresh);

 private:
  friend class OnlineSavedGames;
  void post(std::function<void()> job) const;
  void workLoop();

  // Worker only.
  HttpReply call(std::string_view method, const std::string& path, const std::string& body, bool withToken,
                 std::size_t maxBytes);
  void signInOnWorker(bool localOk);
  bool registerOnWorker();
  void deliverQueue();
  void refreshBoards();
  void retryOnWorker();
  void keepAccount(const online::Account& a);
  void persistQueue();
  void wentOffline(const std::string& why);
  void cameOnline();
  void scheduleRetry();
  void keepAsideSave(const std::string& name, std::chrono::milliseconds played, const std::string& description,
                     const std::vector<std::uint8_t>& bytes, const std::string& whose);

  eng::MainThreadQueue& frame_;
  std::filesystem::path folder_;
  std::string server_;
  std::unique_ptr<HttpTransport> transport_;

  mutable std::mutex mutex_;
  bool signedIn_ = false;
  bool online_ = false;
  bool offlineSaid_ = false;
  std::optional<online::Account> account_;
  std::vector<online::QueuedScore> queue_;
  std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> boards_;
  std::chrono::steady_clock::time_point boardsRead_{};
  std::chrono::milliseconds boardsFresh_{kBoardsFresh};
  mutable bool boardsAsked_ = false;
  // The version of each saved game this device last saw on the server (0: none).
  std::map<std::string, std::int64_t> seen_;
  std::string problem_;

  mutable std::mutex jobMutex_;
  mutable std::condition_variable jobCv_;
  mutable std::deque<std::function<void()>> jobs_;
  mutable bool working_ = false;
  bool stop_ = false;
  bool ownThread_ = true;
  bool retryDue_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::milliseconds retryWait_{2000};
  std::chrono::milliseconds firstWait_{2000};
  std::chrono::milliseconds longestWait_{120000};

  LocalGamesService local_;
  OnlineSavedGames savedGames_;
  std::thread worker_;
};

}  // namespace plat
