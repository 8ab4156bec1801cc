// The local games service: profile, leaderboard and saved-game files, worked on a
// thread of its own.
#include "platform/LocalGamesService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "platform/LocalGamesFiles.h"
#include "platform/Paths.h"

namespace plat {
namespace {

// The file work runs on the service's own thread, and the log belongs to the frame
// thread: lines travel there like the completions do.
void say(eng::MainThreadQueue& frame, std::string line) {
  frame.post([line = std::move(line)] { eng::log(line); });
}

// Two draws of 32 bits make one 64-bit number. The shifts 60, 56 and so on down to 0 write it as
// 16 hex digits, highest first, leading zeros included. The characters all pass validPlayerId().
std::string newPlayerId() {
  std::random_device device;
  std::uint64_t bits = (std::uint64_t{device()} << 32) ^ device();
  static constexpr char hex[] = "0123456789abcdef";
  std::string id = "local-";
  for (int shift = 60; shift >= 0; shift -= 4) id.push_back(hex[(bits >> shift) & 0xFu]);
  return id;
}

// $USER is outside input too: a name that is too long, malformed or holds control characters gives
// way to the default.
std::string defaultDisplayName() {
  const char* user = std::getenv("USER");
  if (user != nullptr && validDisplayName(user)) return user;
  return std::string(kDefaultDisplayName);
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

enum class ReadResult { Ok, Missing, Bad, Unreadable };

// Reads a small file whole, through one descriptor opened once: Bad (with `why`) for
// one that is damaged or too large, Unreadable (with `why`) for one the system will
// not let be read, whether opening it or reading it says so. `refused` and `unread`,
// when not 0, are the errno opening it or reading it gives (a test's fault).
ReadResult readSmallFile(const std::filesystem::path& file, std::string* out, std::string* why, int refused = 0,
                         int unread = 0) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ReadResult::Missing;
  const auto failed = [&](int err, const std::string& what) {
    *why = what + " (" + std::error_code(err, std::generic_category()).message() + ")";
    return cannotBeRead(err) ? ReadResult::Unreadable : ReadResult::Bad;
  };
  const int fd =
      refused != 0 ? (errno = refused, -1) : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return ReadResult::Missing;
    return failed(err, "cannot be read");
  }
  struct stat st {};
  ReadResult result = ReadResult::Ok;
  if (::fstat(fd, &st) != 0) {
    result = failed(errno, "cannot be read");
  } else if (!S_ISREG(st.st_mode)) {
    *why = "is " + std::string(fileKindName(st.st_mode)) + ", not a file of the game's";
    result = ReadResult::Bad;
  } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxGamesFileBytes) {
    *why = "is too large (" + std::to_string(st.st_size) + " bytes)";
    result = ReadResult::Bad;
  } else {
    std::string text;
    char chunk[4096];
    for (;;) {
      const ssize_t n = unread != 0 ? (errno = unread, -1) : ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = failed(errno, "cannot be read");
        break;
      }
      if (n == 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
      // It grew while being read: what is there now is no longer a small file.
      if (text.size() > kMaxGamesFileBytes) {
        *why = "is too large (over " + std::to_string(kMaxGamesFileBytes) + " bytes)";
        result = ReadResult::Bad;
        break;
      }
    }
    if (result == ReadResult::Ok) *out = std::move(text);
  }
  ::close(fd);
  return result;
}

// Under a name of its own: the damaged file of an earlier launch stays as it was.
void moveAside(eng::MainThreadQueue& frame, const std::filesystem::path& file, const std::string& why) {
  const auto kept = keepAside(file, "bad", LocalGamesService::kKeptAside);
  // Taken at once, because building the log line below may change errno.
  const int err = errno;
  say(frame, file.filename().string() + ": " + why + "; " +
                 (kept ? "kept as " + kept->filename().string()
                       : "could not move it aside (" + std::error_code(err, std::generic_category()).message() + ")"));
}

}  // namespace

// The worker starts in the body, when every member it uses is built. Loading the boards is handed
// over here, ahead of any report or sign-in the caller can make, so a report adds to the stored
// boards. On the frame thread the load is done before the constructor returns.
LocalGamesService::LocalGamesService(eng::MainThreadQueue& frame, std::filesystem::path folder, FileWork work)
    : frame_(frame),
      folder_(std::move(folder)),
      ownThread_(work == FileWork::OwnThread),
      savedGames_(
          frame_, defaultSavedGamesFolder(folder_), [this](std::function<void()> job) { post(std::move(job)); },
          [this] { return signedIn(); }) {
  if (ownThread_) worker_ = std::thread([this] { workLoop(); });
  post([this] { loadBoards(); });
}

LocalGamesService::~LocalGamesService() {
  {
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard lock(jobMutex_);
    stop_ = true;
  }
  jobCv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

// Every piece of file work passes through this one queue, that of the saved games included, so
// jobs run one at a time in the order they came.
void LocalGamesService::post(std::function<void()> job) {
  {
    std::lock_guard lock(jobMutex_);
    jobs_.push_back(std::move(job));
  }
  if (ownThread_) {
    jobCv_.notify_all();
    return;
  }
  // On the frame thread: a job that hands over another runs it after itself, as the
  // worker would.
  if (working_) return;
  working_ = true;
  while (!jobs_.empty()) {
    // Taken out of the queue before it runs, since the job may add others to it.
    auto next = std::move(jobs_.front());
    jobs_.pop_front();
    next();
  }
  working_ = false;
}

// Holds the lock except while a job runs, so other threads can hand over work meanwhile.
void LocalGamesService::workLoop() {
  std::unique_lock lock(jobMutex_);
  for (;;) {
    jobCv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    // Work handed over before the service was destroyed is still done: a report the
    // game was told about must reach the file.
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the lock is let go: otherwise waitIdle() could find the queue empty while the
    // last job still runs.
    working_ = true;
    lock.unlock();
    job();
    lock.lock();
    working_ = false;
    // The worker and waitIdle() sleep on the same condition, so all are woken and each tests its
    // own.
    jobCv_.notify_all();
  }
}

// Must not be called from a job: working_ stays true until that job returns. Completions are then
// posted but run when the frame queue is next drained.
void LocalGamesService::waitIdle() {
  std::unique_lock lock(jobMutex_);
  jobCv_.wait(lock, [&] { return jobs_.empty() && !working_; });
}

// Holds for later signIn() calls; one already handed over keeps the answer it read, and a
// signed-in player stays signed in.
void LocalGamesService::setSignInResult(bool ok) {
  std::lock_guard lock(mutex_);
  signInOk_ = ok;
}

void LocalGamesService::signIn(Done done) {
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    ok = signInOk_;
  }
  // The store belongs to the frame thread: read here, handed to the worker.
  StoredPlayer stored = storedPlayer_ ? storedPlayer_() : StoredPlayer{};
  post([this, ok, stored = std::move(stored), done = std::move(done)]() mutable {
    // A refused sign-in stops at `ok` and touches no file. Any failure also signs out a player
    // from before, so an id is held just while signed in.
    bool result = ok && signInOnWorker(stored);
    if (!result) {
      std::lock_guard lock(mutex_);
      signedIn_ = false;
      playerId_.clear();
      displayName_.clear();
    }
    frame_.post([done = std::move(done), result] {
      if (done) done(result);
    });
  });
}

bool LocalGamesService::signInOnWorker(const StoredPlayer& stored) {
  const std::filesystem::path file = folder_ / kProfileFile;
  std::string text;
  std::string why;
  std::string id;
  std::string name;
  bool write = false;
  // Another user's profile (or a disk giving I/O errors) may name the player: it is
  // never set aside nor written over this run.
  bool keepFile = false;
  switch (readSmallFile(file, &text, &why, injected("read profile"), injected("read profile bytes"))) {
    case ReadResult::Ok: {
      ProfileText profile = readProfile(text);
      if (!profile.problem.empty()) {
        moveAside(frame_, file, profile.problem);
        break;
      }
      id = std::move(profile.playerId);
      if (!profile.displayName.empty()) {
        name = std::move(profile.displayName);
      } else {
        name = defaultDisplayName();
        write = true;
        say(frame_, file.filename().string() + ": display name unusable; using \"" + name + "\"");
      }
      break;
    }
    case ReadResult::Bad:
      moveAside(frame_, file, why);
      break;
    case ReadResult::Unreadable: {
      keepFile = true;
      const std::string help = unreadableFileHelp(file);
      setProblem(file.filename().string() + " " + why + "\n" + help);
      say(frame_, file.filename().string() + ": " + why + "; kept as it is and not written this run (" + help + ")");
      break;
    }
    case ReadResult::Missing:
      break;
  }
  if (id.empty() && !stored.id.empty()) {
    // The saved games are kept under the id the record names: a new id would lose them.
    if (validPlayerId(stored.id)) {
      id = stored.id;
      name = validDisplayName(stored.displayName) ? stored.displayName : defaultDisplayName();
      write = true;
      say(frame_, "games service: player " + id + " (" + name + ") taken back from the saved record");
    } else {
      say(frame_, "games service: the saved record names no usable player id (" + std::to_string(stored.id.size()) +
                      " bytes); a new player is made");
    }
  }
  if (id.empty()) {
    id = newPlayerId();
    name = defaultDisplayName();
    write = true;
    say(frame_, "games service: new local player " + id + " (" + name + ")");
  }
  if (write && !keepFile) {
    const int refused = injected("write profile");
    if (refused != 0 || !writeFileAtomically(file, writeProfile(id, name))) {
      // The player plays on under this id; the next launch takes it back from the
      // saved record, or makes a new one when nothing could be saved at all.
      const std::string reason = file.filename().string() + ": cannot be written (" +
                                 std::error_code(refused != 0 ? refused : errno, std::generic_category()).message() +
                                 ")";
      setProblem(reason);
      say(frame_, reason + "; signed in as " + id + " for this run");
    }
  }
  std::lock_guard lock(mutex_);
  playerId_ = std::move(id);
  displayName_ = std::move(name);
  signedIn_ = true;
  return true;
}

int LocalGamesService::injected(std::string_view step) const {
  std::lock_guard lock(mutex_);
  return fileFaults_ ? fileFaults_(step) : 0;
}

void LocalGamesService::setFileFaults(FileFaults faults) {
  std::lock_guard lock(mutex_);
  fileFaults_ = std::move(faults);
}

void LocalGamesService::setProblem(std::string reason) {
  std::lock_guard lock(mutex_);
  problem_ = std::move(reason);
}

std::string LocalGamesService::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

bool LocalGamesService::signedIn() const {
  std::lock_guard lock(mutex_);
  return signedIn_;
}

// Returns a copy, as the worker may change the string once the lock is released.
std::string LocalGamesService::playerId() const {
  std::lock_guard lock(mutex_);
  return playerId_;
}

std::string LocalGamesService::displayName() const {
  std::lock_guard lock(mutex_);
  return displayName_;
}

void LocalGamesService::loadBoards() {
  const std::filesystem::path file = folder_ / kLeaderboardFile;
  std::string text;
  std::string why;
  const ReadResult read = readSmallFile(file, &text, &why);
  if (read == ReadResult::Missing) return;
  if (read == ReadResult::Unreadable) {
    // Other players' boards may be in there: kept as it is, and not written over.
    say(frame_, file.filename().string() + ": " + why + "; kept as it is, and scores are not kept this run (" +
                    unreadableFileHelp(file) + ")");
    std::lock_guard lock(mutex_);
    boardsKept_ = true;
    return;
  }
  LeaderboardsText loaded = read == ReadResult::Ok ? readLeaderboards(text) : LeaderboardsText{};
  if (read == ReadResult::Bad || !loaded.problem.empty()) {
    moveAside(frame_, file, read == ReadResult::Bad ? why : loaded.problem);
    return;
  }
  if (loaded.skipped > 0)
    say(frame_, file.filename().string() + ": " + std::to_string(loaded.skipped) + " unusable entries passed over");
  std::lock_guard lock(mutex_);
  boards_ = std::move(loaded.boards);
}

bool LocalGamesService::saveBoards() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (boardsKept_) return false;
    text = writeLeaderboards(boards_);
  }
  if (writeFileAtomically(folder_ / kLeaderboardFile, text)) return true;
  say(frame_, std::string(kLeaderboardFile) + ": cannot be written (" + std::error_code(errno, std::generic_category()).message() + ")");
  return false;
}

// The checks run on the worker, so a report made right after signIn() sees how that sign-in ended.
// The id is copied because the caller's view may be gone by then.
void LocalGamesService::reportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
  post([this, id = std::string(leaderboardId), score, done = std::move(done)]() mutable {
    bool ok = false;
    bool changed = false;
    {
      std::lock_guard lock(mutex_);
      auto it = boards_.find(id);
      // The bounds stop new boards and new players alone: at 64 boards, a report to one of them
      // still counts.
      bool room = it != boards_.end() || boards_.size() < kMaxLeaderboards;
      if (signedIn_ && validLeaderboardId(id) && room) {
        Leaderboard& board = boards_[id];
        auto best = board.best.find(playerId_);
        if (best != board.best.end() || board.best.size() < kMaxPlayersPerLeaderboard) {
          std::int64_t now = unixNow();
          board.history.push_back(ScoreReport{playerId_, score, now});
          if (board.history.size() > kLeaderboardHistoryLimit) board.history.pop_front();
          // An equal score goes into the history but leaves the best as it was, with its earlier
          // time, which scores() ranks higher.
          if (best == board.best.end() || score > best->second.score)
            board.best[playerId_] = LeaderboardBest{displayName_, score, now};
          changed = true;
        }
      }
    }
    // If the write fails, `done` gets false but the report stays in memory, and a later save that
    // succeeds carries it too.
    if (changed) ok = saveBoards();
    frame_.post([done = std::move(done), ok] {
      if (done) done(ok);
    });
  });
}

std::vector<LeaderboardEntry> LocalGamesService::scores(std::string_view leaderboardId) const {
  std::vector<LeaderboardEntry> out;
  {
    std::lock_guard lock(mutex_);
    auto it = boards_.find(leaderboardId);
    if (it == boards_.end()) return out;
    for (auto& [player, b] : it->second.best)
      out.push_back(LeaderboardEntry{0, player, b.displayName, b.score, b.unixTime});
  }
  // Highest score first, and among equals the earlier one: 300 at time 50, 500 at 20 and 500 at 10
  // become 500 at 10, 500 at 20, 300, ranked 1, 2, 3. Entries equal in both keep the map's order
  // by player id. Sorting works on a copy, outside the lock.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
    return a.score != b.score ? a.score > b.score : a.unixTime < b.unixTime;
  });
  for (std::size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int>(i) + 1;
  return out;
}

std::vector<ScoreReport> LocalGamesService::history(std::string_view leaderboardId) const {
  std::lock_guard lock(mutex_);
  auto it = boards_.find(leaderboardId);
  // An unknown board gives an empty list, the same as a board without reports.
  if (it == boards_.end()) return {};
  return {it->second.history.begin(), it->second.history.end()};
}

}  // namespace plat
