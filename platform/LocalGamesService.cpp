// The local games service: profile, leaderboard and saved-game files, worked on a
// thread of its own.
#include "platform/LocalGamesService.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Utf8.h"
#include "platform/Paths.h"

namespace plat {
namespace {

using nlohmann::json;

constexpr std::string_view kDefaultName = "플레이어";
constexpr std::size_t kMaxPlayerIdBytes = 128;
// Both files are small; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// The file work runs on the service's own thread, and the log belongs to the frame
// thread: lines travel there like the completions do.
void say(eng::MainThreadQueue& frame, std::string line) {
  frame.post([line = std::move(line)] { eng::log(line); });
}

bool validPlayerId(std::string_view id) noexcept {
  if (id.empty() || id.size() > kMaxPlayerIdBytes) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// Well-formed UTF-8 without control characters: the name is drawn on screen.
bool validDisplayName(std::string_view s) noexcept {
  if (s.empty() || s.size() > LocalGamesService::kMaxDisplayNameBytes) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp = 0;
    const std::size_t n = eng::utf8Sequence(s, i, &cp);
    if (n == 0) return false;
    // control characters, plain and C1, draw as nothing
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    i += n;
  }
  return true;
}

std::string newPlayerId() {
  std::random_device device;
  std::uint64_t bits = (std::uint64_t{device()} << 32) ^ device();
  static constexpr char hex[] = "0123456789abcdef";
  std::string id = "local-";
  for (int shift = 60; shift >= 0; shift -= 4) id.push_back(hex[(bits >> shift) & 0xFu]);
  return id;
}

std::string defaultDisplayName() {
  const char* user = std::getenv("USER");
  if (user != nullptr && validDisplayName(user)) return user;
  return std::string(kDefaultName);
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

enum class ReadResult { Ok, Missing, Bad };

// Reads a small JSON file; Bad (with `why`) for one that is unreadable, too large or
// not JSON at all.
ReadResult readJson(const std::filesystem::path& file, json* out, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return ReadResult::Missing;
  std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    *why = "cannot be read (" + ec.message() + ")";
    return ReadResult::Bad;
  }
  if (size > kMaxFileBytes) {
    *why = "is too large (" + std::to_string(size) + " bytes)";
    return ReadResult::Bad;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    *why = "cannot be read";
    return ReadResult::Bad;
  }
  *out = json::parse(text.str(), nullptr, false);
  if (out->is_discarded()) {
    *why = "is not valid JSON";
    return ReadResult::Bad;
  }
  return ReadResult::Ok;
}

// Under a name of its own: the damaged file of an earlier launch stays as it was.
void moveAside(eng::MainThreadQueue& frame, const std::filesystem::path& file, const std::string& why) {
  const auto kept = keepAside(file, "bad", LocalGamesService::kKeptAside);
  const int err = errno;
  say(frame, file.filename().string() + ": " + why + "; " +
                 (kept ? "kept as " + kept->filename().string()
                       : "could not move it aside (" + std::error_code(err, std::generic_category()).message() + ")"));
}

const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const json& object, const char* key) {
  const json* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> intMember(const json& object, const char* key) {
  const json* v = member(object, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= std::uint64_t{INT64_MAX})
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  return std::nullopt;
}

}  // namespace

LocalGamesService::LocalGamesService(eng::MainThreadQueue& frame, std::filesystem::path folder)
    : frame_(frame),
      folder_(std::move(folder)),
      savedGames_(
          frame_, defaultSavedGamesFolder(folder_), [this](std::function<void()> job) { post(std::move(job)); },
          [this] { return signedIn(); }) {
  worker_ = std::thread([this] { workLoop(); });
  post([this] { loadBoards(); });
}

LocalGamesService::~LocalGamesService() {
  {
    std::lock_guard lock(jobMutex_);
    stop_ = true;
  }
  jobCv_.notify_all();
  worker_.join();
}

void LocalGamesService::post(std::function<void()> job) {
  {
    std::lock_guard lock(jobMutex_);
    jobs_.push_back(std::move(job));
  }
  jobCv_.notify_all();
}

void LocalGamesService::workLoop() {
  std::unique_lock lock(jobMutex_);
  for (;;) {
    jobCv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    // Work handed over before the service was destroyed is still done: a report the
    // game was told about must reach the file.
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    working_ = true;
    lock.unlock();
    job();
    lock.lock();
    working_ = false;
    jobCv_.notify_all();
  }
}

void LocalGamesService::waitIdle() {
  std::unique_lock lock(jobMutex_);
  jobCv_.wait(lock, [&] { return jobs_.empty() && !working_; });
}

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
  json profile;
  std::string why;
  std::string id;
  std::string name;
  bool write = false;
  switch (readJson(file, &profile, &why)) {
    case ReadResult::Ok: {
      auto storedId = stringMember(profile, "playerId");
      auto storedName = stringMember(profile, "displayName");
      if (!storedId || !validPlayerId(*storedId)) {
        moveAside(frame_, file, "holds no usable player id");
        break;
      }
      id = *storedId;
      if (storedName && validDisplayName(*storedName)) {
        name = *storedName;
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
  if (write) {
    json out = {{"playerId", id}, {"displayName", name}};
    if (!writeFileAtomically(file, out.dump(2) + "\n")) {
      // Without a stored profile the id would change at every launch.
      say(frame_, file.filename().string() + ": cannot be written (" + std::error_code(errno, std::generic_category()).message() + "); sign-in fails");
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  playerId_ = std::move(id);
  displayName_ = std::move(name);
  signedIn_ = true;
  return true;
}

bool LocalGamesService::signedIn() const {
  std::lock_guard lock(mutex_);
  return signedIn_;
}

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
  json root;
  std::string why;
  ReadResult read = readJson(file, &root, &why);
  if (read == ReadResult::Missing) return;
  const json* boards = read == ReadResult::Ok ? member(root, "boards") : nullptr;
  if (boards == nullptr || !boards->is_object()) {
    moveAside(frame_, file, read == ReadResult::Bad ? why : "has no boards");
    return;
  }
  std::map<std::string, Board, std::less<>> loaded;
  std::size_t skipped = 0;
  for (auto& [id, value] : boards->items()) {
    if (!validLeaderboardId(id) || loaded.size() >= kMaxBoards) {
      ++skipped;
      continue;
    }
    Board board;
    if (const json* best = member(value, "best"); best != nullptr && best->is_array()) {
      for (const json& e : *best) {
        auto player = stringMember(e, "playerId");
        auto name = stringMember(e, "displayName");
        auto score = intMember(e, "score");
        auto time = intMember(e, "time");
        if (!player || !validPlayerId(*player) || !score || board.best.size() >= kMaxPlayersPerBoard) {
          ++skipped;
          continue;
        }
        board.best[*player] = Best{name && validDisplayName(*name) ? *name : std::string(kDefaultName), *score,
                                   time.value_or(0)};
      }
    }
    if (const json* history = member(value, "history"); history != nullptr && history->is_array()) {
      for (const json& e : *history) {
        auto player = stringMember(e, "playerId");
        auto score = intMember(e, "score");
        auto time = intMember(e, "time");
        if (!player || !validPlayerId(*player) || !score) {
          ++skipped;
          continue;
        }
        board.history.push_back(ScoreReport{*player, *score, time.value_or(0)});
        if (board.history.size() > kHistoryLimit) board.history.pop_front();
      }
    }
    loaded.emplace(id, std::move(board));
  }
  if (skipped > 0)
    say(frame_, file.filename().string() + ": " + std::to_string(skipped) + " unusable entries passed over");
  std::lock_guard lock(mutex_);
  boards_ = std::move(loaded);
}

bool LocalGamesService::saveBoards() {
  json boards = json::object();
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, board] : boards_) {
      json best = json::array();
      for (auto& [player, b] : board.best)
        best.push_back({{"playerId", player}, {"displayName", b.displayName}, {"score", b.score}, {"time", b.unixTime}});
      json history = json::array();
      for (auto& r : board.history)
        history.push_back({{"playerId", r.playerId}, {"score", r.score}, {"time", r.unixTime}});
      boards[id] = {{"best", std::move(best)}, {"history", std::move(history)}};
    }
  }
  json root = {{"version", 1}, {"boards", std::move(boards)}};
  if (writeFileAtomically(folder_ / kLeaderboardFile, root.dump() + "\n")) return true;
  say(frame_, std::string(kLeaderboardFile) + ": cannot be written (" + std::error_code(errno, std::generic_category()).message() + ")");
  return false;
}

void LocalGamesService::reportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
  post([this, id = std::string(leaderboardId), score, done = std::move(done)]() mutable {
    bool ok = false;
    bool changed = false;
    {
      std::lock_guard lock(mutex_);
      auto it = boards_.find(id);
      bool room = it != boards_.end() || boards_.size() < kMaxBoards;
      if (signedIn_ && validLeaderboardId(id) && room) {
        Board& board = boards_[id];
        auto best = board.best.find(playerId_);
        if (best != board.best.end() || board.best.size() < kMaxPlayersPerBoard) {
          std::int64_t now = unixNow();
          board.history.push_back(ScoreReport{playerId_, score, now});
          if (board.history.size() > kHistoryLimit) board.history.pop_front();
          if (best == board.best.end() || score > best->second.score)
            board.best[playerId_] = Best{displayName_, score, now};
          changed = true;
        }
      }
    }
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
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
    return a.score != b.score ? a.score > b.score : a.unixTime < b.unixTime;
  });
  for (std::size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int>(i) + 1;
  return out;
}

std::vector<ScoreReport> LocalGamesService::history(std::string_view leaderboardId) const {
  std::lock_guard lock(mutex_);
  auto it = boards_.find(leaderboardId);
  if (it == boards_.end()) return {};
  return {it->second.history.begin(), it->second.history.end()};
}

}  // namespace plat
