// The online games service: requests on a thread of its own, this machine's service
// beside it for what the game sees while the server cannot be reached.
#include "platform/OnlineGamesService.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "platform/Paths.h"

namespace plat {
namespace {

// The requests run off the frame thread, and the log belongs to the frame thread.
void say(eng::MainThreadQueue& frame, std::string line) {
  frame.post([line = std::move(line)] { eng::log("online games: " + line); });
}

template <class Done, class... Args>
void complete(eng::MainThreadQueue& frame, Done done, Args... args) {
  frame.post([done = std::move(done), ... args = std::move(args)]() mutable {
    if (done) done(std::move(args)...);
  });
}

// The server could not be reached, or asked to be left alone for now: try later.
bool unreachable(const HttpReply& r) { return r.status == 0 || r.status == 429 || r.status >= 500; }

std::optional<std::string> readOwnFile(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes;
  std::string kind;
  if (readRegularFile(file, online::kMaxFileBytes, bytes, &kind) != FileRead::Ok) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

}  // namespace

OnlineGamesService::OnlineGamesService(eng::MainThreadQueue& frame, std::filesystem::path folder, std::string server,
                                       std::unique_ptr<HttpTransport> transport, FileWork work)
    : frame_(frame),
      folder_(std::move(folder)),
      server_(std::move(server)),
      transport_(std::move(transport)),
      ownThread_(work == FileWork::OwnThread),
      local_(frame, folder_, work),
      savedGames_(*this) {
  // Scores of an earlier run that the server had not taken yet go out first.
  if (auto text = readOwnFile(folder_ / kQueueFile)) queue_ = online::readQueue(*text);
  if (ownThread_) worker_ = std::thread([this] { workLoop(); });
}

OnlineGamesService::~OnlineGamesService() {
  {
    std::lock_guard lock(jobMutex_);
    stop_ = true;
  }
  jobCv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void OnlineGamesService::post(std::function<void()> job) const {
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
  auto* self = const_cast<OnlineGamesService*>(this);
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(jobMutex_);
      if (self->retryDue_ && std::chrono::steady_clock::now() >= retryAt_) {
        self->retryDue_ = false;
        next = [self] { self->retryOnWorker(); };
      } else if (!jobs_.empty()) {
        next = std::move(jobs_.front());
        jobs_.pop_front();
      } else {
        break;
      }
    }
    next();
  }
  working_ = false;
}

void OnlineGamesService::workLoop() {
  std::unique_lock lock(jobMutex_);
  for (;;) {
    if (!stop_ && jobs_.empty() && retryDue_) {
      jobCv_.wait_until(lock, retryAt_, [&] { return stop_ || !jobs_.empty(); });
    } else {
      jobCv_.wait(lock, [&] { return stop_ || !jobs_.empty() || retryDue_; });
    }
    std::function<void()> job;
    if (!jobs_.empty()) {
      job = std::move(jobs_.front());
      jobs_.pop_front();
    } else if (stop_) {
      return;
    } else if (retryDue_ && std::chrono::steady_clock::now() >= retryAt_) {
      retryDue_ = false;
      job = [this] { retryOnWorker(); };
    } else {
      continue;
    }
    working_ = true;
    lock.unlock();
    job();
    lock.lock();
    working_ = false;
    jobCv_.notify_all();
  }
}

void OnlineGamesService::waitIdle() {
  {
    std::unique_lock lock(jobMutex_);
    // A retry waiting for its time is no work handed over: it is not waited for.
    jobCv_.wait(lock, [&] { return jobs_.empty() && !working_; });
  }
  local_.waitIdle();
}

void OnlineGamesService::setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds longest) {
  std::lock_guard lock(jobMutex_);
  firstWait_ = first;
  retryWait_ = first;
  longestWait_ = longest;
  if (retryDue_) retryAt_ = std::min(retryAt_, std::chrono::steady_clock::now() + first);
  jobCv_.notify_all();
}

void OnlineGamesService::scheduleRetry() {
  std::lock_guard lock(jobMutex_);
  if (stop_ || retryDue_) return;
  retryDue_ = true;
  retryAt_ = std::chrono::steady_clock::now() + retryWait_;
  retryWait_ = std::min(retryWait_ * 2, longestWait_);
}

HttpReply OnlineGamesService::call(std::string_view method, const std::string& path, const std::string& body,
                                   bool withToken, std::size_t maxBytes) {
  {
    std::lock_guard lock(jobMutex_);
    if (stop_) return HttpReply{0, {}, 0, "the game is closing"};
  }
  std::string token;
  if (withToken) {
    std::lock_guard lock(mutex_);
    if (account_) token = account_->token;
  }
  HttpReply r = transport_->send(method, path, token, body, maxBytes);
  if (r.status >= 300 && r.status < 400) {
    // Never followed: the token is for this server alone.
    r.error = "answered with a redirect (" + std::to_string(r.status) + "), not followed";
    say(frame_, std::string(method) + " " + path + " " + r.error);
    return r;
  }
  if (unreachable(r)) {
    wentOffline(r.status == 0 ? r.error : "answers " + std::to_string(r.status));
    if (r.status == 429 && r.retryAfterSeconds > 0) {
      std::lock_guard lock(jobMutex_);
      const auto asked = std::chrono::seconds(std::min(r.retryAfterSeconds, 3600));
      retryAt_ = std::max(retryAt_, std::chrono::steady_clock::now() + asked);
    }
  } else {
    cameOnline();
  }
  return r;
}

void OnlineGamesService::wentOffline(const std::string& why) {
  bool sayIt = false;
  {
    std::lock_guard lock(mutex_);
    online_ = false;
    sayIt = !offlineSaid_;
    offlineSaid_ = true;
  }
  if (sayIt)
    say(frame_, server_ + " cannot be reached (" + why +
                    "); the game plays on this device's record, and scores wait to be sent");
  scheduleRetry();
}

void OnlineGamesService::cameOnline() {
  bool sayIt = false;
  {
    std::lock_guard lock(mutex_);
    sayIt = !online_ && offlineSaid_;
    online_ = true;
  }
  if (sayIt) say(frame_, server_ + " answers again");
  std::lock_guard lock(jobMutex_);
  retryWait_ = firstWait_;
}

void OnlineGamesService::retryOnWorker() {
  bool hasAccount = false;
  bool signedIn = false;
  {
    std::lock_guard lock(mutex_);
    hasAccount = account_.has_value();
    signedIn = signedIn_;
  }
  if (!signedIn) return;
  if (!hasAccount) {
    if (!registerOnWorker()) return;
  } else {
    const HttpReply r = call("GET", "/v1/me", {}, true, online::kMaxSmallReplyBytes);
    if (r.status != 200) return;
  }
  deliverQueue();
  refreshBoards();
}

// ---- sign-in -------------------------------------------------------------------------

void OnlineGamesService::signIn(Done done) {
  // This machine's player first: it is who the game is while the server is away.
  local_.signIn([this, done = std::move(done)](bool localOk) mutable {
    post([this, localOk, done = std::move(done)]() mutable {
      signInOnWorker(localOk);
      complete(frame_, std::move(done), signedIn());
    });
  });
}

void OnlineGamesService::signInOnWorker(bool localOk) {
  std::optional<online::Account> mine;
  if (auto text = readOwnFile(folder_ / kAccountFile)) {
    for (online::Account& a : online::readAccounts(*text)) {
      // the newest first: the first of this server's that is not set aside
      if (a.server == server_ && !a.aside && !mine) mine = std::move(a);
    }
  }
  {
    // Signed in once the server has been asked: the game never sees this machine's
    // player for a moment before the server's.
    std::lock_guard lock(mutex_);
    account_ = mine;
  }
  if (mine) {
    const HttpReply r = call("GET", "/v1/me", {}, true, online::kMaxSmallReplyBytes);
    if (r.status == 200) {
      if (auto name = online::readNameReply(r.body); name && *name != mine->name) {
        mine->name = *name;
        keepAccount(*mine);
      }
    } else if (r.status == 401 || r.status == 403) {
      // The account stays in the file: a token the server forgot is the server's
      // fault to mend, and a new account would part the player from their saves.
      {
        std::lock_guard lock(mutex_);
        online_ = false;
      }
      say(frame_, server_ + " refuses this device's account (" + online::errorReason(r.body) +
                      "); the game plays on this device's record");
    }
  } else if (localOk) {
    (void)registerOnWorker();
  }
  bool online = false;
  {
    std::lock_guard lock(mutex_);
    signedIn_ = localOk || account_.has_value();
    online = online_;
  }
  if (online) {
    deliverQueue();
    refreshBoards();
  }
}

bool OnlineGamesService::registerOnWorker() {
  const std::string localName = local_.displayName();
  const HttpReply r = call("POST", "/v1/register", online::registerBody(localName), false, online::kMaxSmallReplyBytes);
  if (r.status != 201 && r.status != 200) {
    if (!unreachable(r) && r.status != 0)
      say(frame_, "registration refused (" + std::to_string(r.status) + ": " + online::errorReason(r.body) + ")");
    return false;
  }
  auto account = online::readAccountReply(r.body, server_, localName.empty() ? std::string(kDefaultDisplayName) : localName);
  if (!account) {
    say(frame_, "the server's answer to the registration is not one (" + std::to_string(r.body.size()) + " bytes)");
    return false;
  }
  keepAccount(*account);
  say(frame_, "this device is player " + account->player + " (" + account->name + ") on " + server_);
  return true;
}

void OnlineGamesService::keepAccount(const online::Account& a) {
  std::vector<online::Account> all;
  if (auto text = readOwnFile(folder_ / kAccountFile)) all = online::readAccounts(*text);
  // The same player's older token goes; another player this device was on the
  // server (before a transfer code) is set aside, not lost.
  std::erase_if(all, [&](const online::Account& o) { return o.server == a.server && o.player == a.player; });
  for (online::Account& o : all)
    if (o.server == a.server) o.aside = true;
  online::Account active = a;
  active.aside = false;
  all.insert(all.begin(), active);
  if (all.size() > online::kMaxAccounts) all.resize(online::kMaxAccounts);
  const bool written = writeFileAtomically(folder_ / kAccountFile, online::writeAccounts(all));
  const std::string why = written ? std::string() : errnoText();
  std::lock_guard lock(mutex_);
  account_ = a;
  signedIn_ = true;
  // Scores earned before this device had an account go to this one.
  for (online::QueuedScore& q : queue_)
    if (q.server == server_ && q.player.empty()) q.player = a.player;
  if (written) {
    problem_.clear();
  } else {
    // Played on under this account; the next launch would have to be given a code.
    problem_ = std::string(kAccountFile) + ": cannot be written (" + why + ")";
    say(frame_, problem_);
  }
}

bool OnlineGamesService::signedIn() const {
  std::lock_guard lock(mutex_);
  return signedIn_;
}

std::string OnlineGamesService::playerId() const {
  {
    std::lock_guard lock(mutex_);
    if (!signedIn_) return {};
    if (account_) return account_->player;
  }
  return local_.playerId();
}

std::string OnlineGamesService::displayName() const {
  {
    std::lock_guard lock(mutex_);
    if (!signedIn_) return {};
    if (account_) return account_->name;
  }
  return local_.displayName();
}

std::string OnlineGamesService::problem() const {
  std::string own;
  {
    std::lock_guard lock(mutex_);
    own = problem_;
  }
  return own.empty() ? local_.problem() : own;
}

OnlineAccount::Status OnlineGamesService::accountStatus() const {
  Status s;
  s.playerId = playerId();
  s.displayName = displayName();
  s.server = server_;
  std::lock_guard lock(mutex_);
  s.online = online_;
  s.registered = account_.has_value();
  return s;
}

// ---- scores --------------------------------------------------------------------------

void OnlineGamesService::persistQueue() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = online::writeQueue(queue_);
  }
  if (!writeFileAtomically(folder_ / kQueueFile, text))
    say(frame_, std::string(kQueueFile) + ": cannot be written (" + errnoText() + ")");
}

void OnlineGamesService::reportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
  // This machine's boards keep every score too: they are what the game shows offline.
  local_.reportScore(leaderboardId, score, {});
  post([this, id = std::string(leaderboardId), score, done = std::move(done)]() mutable {
    bool kept = false;
    bool online = false;
    {
      std::lock_guard lock(mutex_);
      if (signedIn_ && validLeaderboardId(id) && score >= 0) {
        kept = online::enqueue(queue_, {server_, account_ ? account_->player : std::string(), id, score});
        online = online_;
      }
    }
    if (kept) {
      persistQueue();
      if (online) {
        deliverQueue();
        refreshBoards();
      } else {
        scheduleRetry();
      }
    }
    complete(frame_, std::move(done), kept);
  });
}

void OnlineGamesService::deliverQueue() {
  bool changed = false;
  for (;;) {
    std::optional<online::QueuedScore> next;
    {
      std::lock_guard lock(mutex_);
      if (!account_) break;
      for (const online::QueuedScore& q : queue_) {
        if (q.server == server_ && q.player == account_->player) {
          next = q;
          break;
        }
      }
    }
    if (!next) break;
    const HttpReply r = call("POST", "/v1/boards/" + next->board + "/scores", online::scoreBody(next->score), true,
                             online::kMaxSmallReplyBytes);
    if (unreachable(r) || r.status == 401 || r.status == 403 || (r.status >= 300 && r.status < 400)) break;
    if (r.status != 200)
      say(frame_, "the server refused a score of " + std::to_string(next->score) + " on " + next->board + " (" +
                      std::to_string(r.status) + ": " + online::errorReason(r.body) + "); it is not sent again");
    {
      std::lock_guard lock(mutex_);
      std::erase(queue_, *next);
    }
    changed = true;
  }
  if (changed) persistQueue();
}

void OnlineGamesService::refreshBoards() {
  {
    std::lock_guard lock(mutex_);
    boardsAsked_ = false;
    if (!account_) return;
  }
  std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> read;
  for (std::string_view board : kBoards) {
    const std::string path = "/v1/boards/" + std::string(board);
    const HttpReply top = call("GET", path + "?limit=" + std::to_string(online::kMaxBoardEntries), {}, true,
                               online::kMaxSmallReplyBytes);
    if (top.status != 200) return;
    auto entries = online::readBoardReply(top.body);
    if (!entries) {
      say(frame_, "the board " + std::string(board) + " the server sent is not one");
      return;
    }
    const HttpReply around = call("GET", path + "/around?count=" + std::to_string(online::kAroundCount), {}, true,
                                  online::kMaxSmallReplyBytes);
    if (around.status == 200) {
      // The ranks around the player after the top: each player once, in rank order.
      if (auto near = online::readBoardReply(around.body)) {
        for (LeaderboardEntry& e : *near) {
          const bool known = std::any_of(entries->begin(), entries->end(),
                                         [&](const LeaderboardEntry& t) { return t.playerId == e.playerId; });
          if (!known) entries->push_back(std::move(e));
        }
        std::stable_sort(entries->begin(), entries->end(), [](const auto& a, const auto& b) { return a.rank < b.rank; });
      }
    }
    read.emplace(std::string(board), std::move(*entries));
  }
  std::lock_guard lock(mutex_);
  boards_ = std::move(read);
  boardsRead_ = std::chrono::steady_clock::now();
}

std::vector<LeaderboardEntry> OnlineGamesService::scores(std::string_view leaderboardId) const {
  bool readAgain = false;
  {
    std::lock_guard lock(mutex_);
    if (online_ && !boardsAsked_ && std::chrono::steady_clock::now() - boardsRead_ > boardsFresh_) {
      boardsAsked_ = true;
      readAgain = true;
    }
  }
  // Read again for the next look (outside the lock: without threads the read runs
  // here and now); this look shows what is at hand.
  if (readAgain) post([this] { const_cast<OnlineGamesService*>(this)->refreshBoards(); });
  {
    std::lock_guard lock(mutex_);
    auto it = boards_.find(leaderboardId);
    if (it != boards_.end() && online_) return it->second;
  }
  return local_.scores(leaderboardId);
}

void OnlineGamesService::setBoardsFreshFor(std::chrono::milliseconds fresh) {
  std::lock_guard lock(mutex_);
  boardsFresh_ = fresh;
}

std::vector<online::QueuedScore> OnlineGamesService::queuedScores() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

// ---- transfer codes ------------------------------------------------------------------

void OnlineGamesService::requestTransferCode(CodeDone done) {
  post([this, done = std::move(done)]() mutable {
    bool hasAccount = false;
    {
      std::lock_guard lock(mutex_);
      hasAccount = account_.has_value();
    }
    if (!hasAccount && !registerOnWorker()) {
      complete(frame_, std::move(done), false, std::string(), 0, std::string("서버에 연결할 수 없습니다"));
      return;
    }
    const HttpReply r = call("POST", "/v1/transfer", "{}", true, online::kMaxSmallReplyBytes);
    std::optional<online::TransferCode> code = r.status == 200 ? online::readTransferReply(r.body) : std::nullopt;
    if (!code) {
      const std::string why = unreachable(r) ? "서버에 연결할 수 없습니다" : "코드를 받지 못했습니다";
      complete(frame_, std::move(done), false, std::string(), 0, why);
      return;
    }
    complete(frame_, std::move(done), true, online::showTransferCode(code->code), code->expiresInSeconds,
             std::string());
  });
}

void OnlineGamesService::claimTransferCode(std::string typed, ClaimDone done) {
  std::string code = online::normalizeTransferCode(typed);
  post([this, code = std::move(code), done = std::move(done)]() mutable {
    if (code.empty()) {
      complete(frame_, std::move(done), false, std::string("코드는 8글자입니다"));
      return;
    }
    const HttpReply r = call("POST", "/v1/transfer/claim", online::claimBody(code), false, online::kMaxSmallReplyBytes);
    std::optional<online::Account> account;
    if (r.status == 200) account = online::readAccountReply(r.body, server_, std::string(kDefaultDisplayName));
    if (!account) {
      std::string why = unreachable(r)    ? (r.status == 429 ? "잠시 후 다시 시도해 주세요" : "서버에 연결할 수 없습니다")
                        : r.status == 200 ? "서버의 답이 올바르지 않습니다"
                                          : "코드가 맞지 않거나 만료되었습니다";
      complete(frame_, std::move(done), false, std::move(why));
      return;
    }
    keepAccount(*account);
    {
      std::lock_guard lock(mutex_);
      seen_.clear();
    }
    say(frame_, "this device is now player " + account->player + " (" + account->name + ") by a transfer code");
    deliverQueue();
    refreshBoards();
    complete(frame_, std::move(done), true, std::string());
  });
}

// ---- saved games ---------------------------------------------------------------------

void OnlineGamesService::keepAsideSave(const std::string& name, std::chrono::milliseconds played,
                                       const std::string& description, const std::vector<std::uint8_t>& bytes,
                                       const std::string& whose) {
  const auto file = savedGameFileName(name);
  if (!file) return;
  const std::filesystem::path dir = defaultSavedGamesFolder(folder_);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = dir / ("online-" + *file);
  std::string line = "saved game " + name + ": " + whose + " (played " + std::to_string(played.count() / 1000) + " s) ";
  if (ec || !writeFileAtomically(path, encodeSavedGameFile({played, description, bytes}))) {
    line += "lost the conflict and could not be kept aside (" + (ec ? ec.message() : errnoText()) + ")";
  } else if (auto kept = keepAside(path, "superseded", FolderSavedGames::kKeptAside)) {
    line += "lost the conflict; kept as " + kept->filename().string();
  } else {
    line += "lost the conflict; kept as " + path.filename().string();
  }
  say(frame_, line);
}

namespace {

SavedGameStatus statusOf(const HttpReply& r) {
  if (r.status == 401 || r.status == 403) return SavedGameStatus::NotSignedIn;
  if (r.status == 429) return SavedGameStatus::Busy;
  return SavedGameStatus::IoError;
}

}  // namespace

void OnlineSavedGames::open(std::string name, Opened done) {
  OnlineGamesService& s = service_;
  s.post([&s, name = std::move(name), done = std::move(done)]() mutable {
    SavedGameInfo info;
    info.name = name;
    SavedGameStatus status = SavedGameStatus::Success;
    if (!s.signedIn()) {
      status = SavedGameStatus::NotSignedIn;
    } else if (!online::validSaveName(name)) {
      status = SavedGameStatus::NotFound;
    } else {
      bool hasAccount = false;
      {
        std::lock_guard lock(s.mutex_);
        hasAccount = s.account_.has_value();
      }
      if (!hasAccount && !s.registerOnWorker()) {
        status = SavedGameStatus::IoError;
      } else {
        const HttpReply r = s.call("GET", "/v1/saves/" + name, {}, true, online::kMaxSaveReplyBytes);
        if (r.status == 404) {
          std::lock_guard lock(s.mutex_);
          s.seen_[name] = 0;
        } else if (r.status == 200) {
          if (auto save = online::readSaveReply(r.body)) {
            info.playedTime = std::chrono::milliseconds(save->playedMs);
            info.description = std::move(save->description);
            std::lock_guard lock(s.mutex_);
            s.seen_[name] = save->version;
          } else {
            say(s.frame_, "the saved game the server sent is not one (" + std::to_string(r.body.size()) + " bytes)");
            status = SavedGameStatus::IoError;
          }
        } else {
          status = statusOf(r);
        }
      }
    }
    complete(s.frame_, std::move(done), status, std::move(info));
  });
}

void OnlineSavedGames::commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                              std::chrono::milliseconds playedTime, std::string description, Written done) {
  OnlineGamesService& s = service_;
  s.post([&s, name = game.name, bytes = std::move(bytes), playedTime, description = std::move(description),
          done = std::move(done)]() mutable {
    SavedGameStatus status = SavedGameStatus::IoError;
    if (!s.signedIn()) {
      status = SavedGameStatus::NotSignedIn;
    } else if (!online::validSaveName(name)) {
      status = SavedGameStatus::NotFound;
    } else if (bytes.size() > kMaxBytes || description.size() > kMaxDescriptionBytes || playedTime.count() < 0) {
      say(s.frame_, "a commit of " + std::to_string(bytes.size()) + " bytes with a description of " +
                        std::to_string(description.size()) + " bytes is refused");
    } else {
      std::int64_t base = 0;
      {
        std::lock_guard lock(s.mutex_);
        if (auto it = s.seen_.find(name); it != s.seen_.end()) base = it->second;
      }
      // Another device may commit between our tries; each conflict is settled anew.
      for (int attempt = 0; attempt < 4; ++attempt) {
        const HttpReply r = s.call("PUT", "/v1/saves/" + name,
                                   online::commitBody(base, playedTime.count(), description, bytes), true,
                                   online::kMaxSaveReplyBytes);
        if (r.status == 200) {
          if (auto v = online::readVersionReply(r.body)) {
            std::lock_guard lock(s.mutex_);
            s.seen_[name] = *v;
            status = SavedGameStatus::Success;
          }
          break;
        }
        if (r.status != 409) {
          if (!unreachable(r))
            say(s.frame_, "the server refused the saved game (" + std::to_string(r.status) + ": " +
                              online::errorReason(r.body) + ")");
          status = statusOf(r);
          break;
        }
        auto theirs = online::readSaveReply(r.body);
        if (!theirs) {
          say(s.frame_, "the server's copy in a conflict is not a saved game");
          break;
        }
        if (playedTime.count() > theirs->playedMs) {
          // This copy played longer: it goes on the server's newest version.
          s.keepAsideSave(name, std::chrono::milliseconds(theirs->playedMs), theirs->description, theirs->data,
                          "the server's copy");
          base = theirs->version;
          continue;
        }
        // The server's copy played at least as long: it stays, and this one is kept here.
        s.keepAsideSave(name, playedTime, description, bytes, "this device's copy");
        {
          std::lock_guard lock(s.mutex_);
          s.seen_[name] = theirs->version;
        }
        status = SavedGameStatus::Success;
        break;
      }
    }
    complete(s.frame_, std::move(done), status);
  });
}

void OnlineSavedGames::read(const SavedGameInfo& game, Read done) {
  OnlineGamesService& s = service_;
  s.post([&s, name = game.name, done = std::move(done)]() mutable {
    SavedGameStatus status = SavedGameStatus::Success;
    std::vector<std::uint8_t> bytes;
    if (!s.signedIn()) {
      status = SavedGameStatus::NotSignedIn;
    } else if (!online::validSaveName(name)) {
      status = SavedGameStatus::NotFound;
    } else {
      const HttpReply r = s.call("GET", "/v1/saves/" + name, {}, true, online::kMaxSaveReplyBytes);
      if (r.status == 200) {
        if (auto save = online::readSaveReply(r.body)) {
          bytes = std::move(save->data);
          std::lock_guard lock(s.mutex_);
          s.seen_[name] = save->version;
        } else {
          say(s.frame_, "the saved game the server sent is not one (" + std::to_string(r.body.size()) + " bytes)");
          status = SavedGameStatus::IoError;
        }
      } else if (r.status != 404) {
        status = statusOf(r);
      }
    }
    complete(s.frame_, std::move(done), status, std::move(bytes));
  });
}

}  // namespace plat
