// Replaying a recording: the services that answer from it and the frame driver.
#include "host/Replay.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Utf8.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"
#include "host/Input.h"
#include "platform/Paths.h"

namespace host {

// What the replay and the services it gave the host share: the requests waiting
// for their recorded answers and the answers the game asks for as it runs.
struct ReplayState {
  std::deque<plat::GamesService::Done> signIns;
  std::deque<plat::GamesService::Done> scoreReports;
  std::deque<plat::SavedGames::Opened> opens;
  std::deque<plat::SavedGames::Written> commits;
  std::deque<plat::SavedGames::Read> reads;
  std::deque<rec::Item> boards;
  std::deque<bool> urls;
  std::deque<std::string> videoEvents;
  std::string storeProblem;
  std::string gamesProblem;
  // Set when a recorded sign-in answer is delivered, not when the game asks for the sign-in.
  bool signedIn = false;
  std::string playerId;
  std::string displayName;
  // Used only to date a divergence, so it has to be set before anything of that frame can differ.
  uint64_t frame = 0;
  // Empty as long as the replay agrees with the recording.
  std::string divergence;

  void diverge(const std::string& why) {
    // Only the first difference is kept, as later ones may merely follow from it.
    if (divergence.empty()) divergence = "frame " + std::to_string(frame) + ": " + why;
  }
};

namespace {

// The oldest of what waits, taken out of the queue.
template <class F>
std::optional<F> take(std::deque<F>& q) {
  // An empty queue is an ordinary outcome: it gives nullopt, and the caller decides whether that
  // is a divergence.
  if (q.empty()) return std::nullopt;
  F f = std::move(q.front());
  q.pop_front();
  return f;
}

// The store as the recorded run found it; what the replay writes stays in memory.
class ReplayStore final : public eng::KeyValueStore {
 public:
  ReplayStore(const std::vector<rec::StoredValue>& start, std::shared_ptr<ReplayState> state) : state_(std::move(state)) {
    for (const rec::StoredValue& v : start) {
      // An absent value is not an empty one: a key recorded with only a previous generation gets
      // no entry here, so hasKey is false for it while previousString still answers.
      if (v.value) values_[v.key] = *v.value;
      if (v.previous) previous_[v.key] = *v.previous;
    }
  }
  [[nodiscard]] bool hasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  // Writes touch the current value alone; previous_ keeps what the recorded run found at its
  // start.
  void setString(std::string_view key, std::string_view value) override { values_[std::string(key)] = std::string(value); }
  void deleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  // Nothing to do, as the maps are the whole store.
  void flush() override {}
  [[nodiscard]] std::optional<std::string> previousString(std::string_view key) const override {
    auto it = previous_.find(std::string(key));
    if (it == previous_.end()) return std::nullopt;
    return it->second;
  }
  // The problem comes from the recording, so the game sees the failures of the recorded run and
  // not those of this machine.
  [[nodiscard]] std::string problem() const override { return state_->storeProblem; }

 private:
  std::shared_ptr<ReplayState> state_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> previous_;
};

// A store that passes everything through but reports the problem it is told.
class ToldStore final : public eng::ForwardingStore {
 public:
  ToldStore(eng::KeyValueStore& inner, std::shared_ptr<ReplayState> state)
      : ForwardingStore(inner), state_(std::move(state)) {}
  [[nodiscard]] std::string problem() const override { return state_->storeProblem; }

 private:
  std::shared_ptr<ReplayState> state_;
};

class ReplayGames final : public plat::GamesService {
 public:
  explicit ReplayGames(std::shared_ptr<ReplayState> state) : state_(std::move(state)), saved_(state_) {}
  void signIn(Done done) override { state_->signIns.push_back(std::move(done)); }
  [[nodiscard]] bool signedIn() const override { return state_->signedIn; }
  [[nodiscard]] std::string playerId() const override { return state_->playerId; }
  [[nodiscard]] std::string displayName() const override { return state_->displayName; }
  void reportScore(std::string_view, std::int64_t, Done done) override { state_->scoreReports.push_back(std::move(done)); }
  [[nodiscard]] std::vector<plat::LeaderboardEntry> scores(std::string_view board) const override {
    const std::optional<rec::Item> shown = take(state_->boards);
    if (!shown) {
      state_->diverge("the game shows the board " + eng::escapeBadBytes(board) + "; the recording has no board left to show");
      return {};
    }
    const rec::Item& it = *shown;
    if (it.text != board)
      state_->diverge("the game shows the board " + eng::escapeBadBytes(board) + "; the recording showed " +
                      eng::escapeBadBytes(it.text));
    return it.entries;
  }
  [[nodiscard]] plat::SavedGames* savedGames() noexcept override { return &saved_; }
  [[nodiscard]] std::string problem() const override { return state_->gamesProblem; }

 private:
  class Saved final : public plat::SavedGames {
   public:
    explicit Saved(std::shared_ptr<ReplayState> state) : state_(std::move(state)) {}
    void open(std::string, Opened done) override { state_->opens.push_back(std::move(done)); }
    void commit(const plat::SavedGameInfo&, std::vector<std::uint8_t>, std::chrono::milliseconds, std::string,
                Written done) override {
      state_->commits.push_back(std::move(done));
    }
    void read(const plat::SavedGameInfo&, Read done) override { state_->reads.push_back(std::move(done)); }

   private:
    std::shared_ptr<ReplayState> state_;
  };

  // Must stay declared before saved_: members are initialised in this order, and saved_ copies
  // this pointer.
  std::shared_ptr<ReplayState> state_;
  Saved saved_;
};

}  // namespace

// Tells answers that complete a waiting callback from those laid ready for a question the game has
// yet to ask. applyPending hands over the two groups at different moments.
bool isRequestAnswer(rec::Item::Kind k) noexcept {
  using K = rec::Item::Kind;
  return k == K::SignIn || k == K::Score || k == K::CloudOpen || k == K::CloudCommit || k == K::CloudRead;
}

namespace {

// Names an input for the divergence text only. Kinds without a case of their own share the general
// wording.
std::string inputName(const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  switch (e.kind) {
    case K::Press: return "down " + eng::escapeBadBytes(e.name);
    case K::Release: return "up " + eng::escapeBadBytes(e.name);
    case K::Click: return "click " + eng::escapeBadBytes(e.name);
    case K::Call: return "call " + eng::escapeBadBytes(e.name);
    case K::Set: return "set " + eng::escapeBadBytes(e.name);
    default: return "an input";
  }
}

}  // namespace

std::shared_ptr<Replay> Replay::load(const std::string& path, std::string* why) {
  int fd = -1;
  std::string kind;
  switch (plat::openRegularFile(path, rec::kMaxFileBytes, &fd, &kind)) {
    case plat::FileRead::Ok: break;
    case plat::FileRead::Error:
      if (why) *why = std::strerror(errno);
      return nullptr;
    case plat::FileRead::NotAFile:
      if (why) *why = "not a regular file";
      return nullptr;
    case plat::FileRead::TooLarge:
      if (why) *why = "larger than a recording can be";
      return nullptr;
  }
  // read a piece at a time: a file that is no recording is refused by its first bytes
  auto r = rec::read(
      [fd](char* into, size_t n) -> std::ptrdiff_t {
        size_t got = 0;
        while (got < n) {
          const ssize_t k = ::read(fd, into + got, n - got);
          if (k < 0 && errno == EINTR) continue;
          if (k < 0) return -1;
          if (k == 0) break;
          got += static_cast<size_t>(k);
        }
        return static_cast<std::ptrdiff_t>(got);
      },
      why);
  ::close(fd);
  if (!r) return nullptr;
  return std::make_shared<Replay>(std::move(*r));
}

// One state is shared by everything handed out below. Each store, service and function holds its
// own shared pointer, so it stays usable even after this object is gone.
ScriptedOutside::ScriptedOutside() : state_(std::make_shared<ReplayState>()) {}
ScriptedOutside::~ScriptedOutside() = default;

std::unique_ptr<eng::KeyValueStore> ScriptedOutside::memoryStore(const std::vector<rec::StoredValue>& start) {
  return std::make_unique<ReplayStore>(start, state_);
}

std::unique_ptr<eng::KeyValueStore> ScriptedOutside::toldStore(eng::KeyValueStore& inner) {
  return std::make_unique<ToldStore>(inner, state_);
}

std::unique_ptr<plat::GamesService> ScriptedOutside::games() { return std::make_unique<ReplayGames>(state_); }

std::function<bool(const std::string&)> ScriptedOutside::openUrl() {
  return [state = state_](const std::string& url) {
    // The condition tests whether an answer was there, not its value: a recorded false is returned
    // as false and is no divergence.
    if (auto ok = take(state->urls)) return *ok;
    state->diverge("the game opens " + eng::escapeBadBytes(url) + "; no answer is left for the browser");
    return false;
  };
}

std::function<void(const std::string&)> ScriptedOutside::videoCheck() {
  return [state = state_](const std::string& event) {
    // The recorded event is used up even when it differs, so one mismatch does not shift the
    // comparison of the events after it.
    const std::optional<std::string> want = take(state->videoEvents);
    if (!want) {
      state->diverge("the video services told " + event + "; the recording has no event left");
      return;
    }
    if (*want != event) state->diverge("the video services told " + event + "; the recording has " + *want);
  };
}

// Recorded events the video services have not yet told; any left at the end of the replay are a
// divergence.
size_t ScriptedOutside::videoEventsAhead() const noexcept { return state_->videoEvents.size(); }

void ScriptedOutside::setFrame(uint64_t frame) noexcept { state_->frame = frame; }
const std::string& ScriptedOutside::divergence() const noexcept { return state_->divergence; }
void ScriptedOutside::diverge(const std::string& why) { state_->diverge(why); }

void ScriptedOutside::answer(const rec::Item& item, eng::MainThreadQueue& q) {
  std::shared_ptr<ReplayState> st = state_;
  // The oldest request of its kind that waits gets the answer on the next frame.
  const auto reply = [&](auto& waiting, const char* what, auto call) {
    if (auto done = take(waiting))
      q.post([call = std::move(call), done = std::move(*done)] { call(done); });
    else
      st->diverge(std::string("an answer to a ") + what + " the game did not ask for");
  };
  const auto status = static_cast<plat::SavedGameStatus>(item.status);
  switch (item.kind) {
    case rec::Item::Kind::Scores: st->boards.push_back(item); break;
    case rec::Item::Kind::OpenUrl: st->urls.push_back(item.ok); break;
    case rec::Item::Kind::StoreProblem: st->storeProblem = item.text; break;
    case rec::Item::Kind::GamesProblem: st->gamesProblem = item.text; break;
    case rec::Item::Kind::Video: st->videoEvents.push_back(item.text); break;
    case rec::Item::Kind::SignIn:
      reply(st->signIns, "sign-in", [st, it = item](const auto& done) {
        st->signedIn = it.status != 0;
        st->playerId = it.text;
        st->displayName = it.text2;
        if (done) done(it.ok);
      });
      break;
    case rec::Item::Kind::Score:
      reply(st->scoreReports, "score report", [ok = item.ok](const auto& done) {
        if (done) done(ok);
      });
      break;
    case rec::Item::Kind::CloudOpen:
      reply(st->opens, "cloud open", [it = item, status](const auto& done) {
        if (done) done(status, plat::SavedGameInfo{it.text, std::chrono::milliseconds(it.number), it.text2});
      });
      break;
    case rec::Item::Kind::CloudCommit:
      reply(st->commits, "cloud write", [status](const auto& done) {
        if (done) done(status);
      });
      break;
    case rec::Item::Kind::CloudRead:
      reply(st->reads, "cloud read", [bytes = item.bytes, status](const auto& done) {
        if (done) done(status, bytes);
      });
      break;
    case rec::Item::Kind::Frame:
    case rec::Item::Kind::Input: break;
  }
}

// The first segment is read here so that step finds it ready. inputs_ and answers_ point into
// recording_.items, so that vector must not change afterwards.
Replay::Replay(rec::Recording recording) : recording_(std::move(recording)) { readSegment(); }

Replay::~Replay() = default;

const std::string& Replay::divergence() const noexcept { return outside_.divergence(); }

std::unique_ptr<eng::KeyValueStore> Replay::makeStore() { return outside_.memoryStore(recording_.header.store); }

std::unique_ptr<plat::GamesService> Replay::makeGames() { return outside_.games(); }

std::function<bool(const std::string&)> Replay::openUrl() { return outside_.openUrl(); }

std::function<void(const std::string&)> Replay::videoCheck() { return outside_.videoCheck(); }

// The inputs and answers before the next frame (the lists are empty: the last frame
// handed its own over), and that frame's run.
void Replay::readSegment() {
  const auto& items = recording_.items;
  // Stops on the frame item without passing it; step moves past it once its run is used up. With
  // the items input, sign-in, frame repeated 3 times, video, the first call collects two items,
  // stops at index 2 and sets runLeft_ to 3.
  for (; next_ < items.size() && items[next_].kind != rec::Item::Kind::Frame; ++next_) {
    const rec::Item& it = items[next_];
    switch (it.kind) {
      case rec::Item::Kind::Input: inputs_.push_back(&it); break;
      default: answers_.push_back(&it); break;
    }
  }
  if (next_ < items.size()) {
    runLeft_ = items[next_].repeat;
    dt_ = items[next_].dt;
  } else {
    // Zero tells step that no frame is left. Items after the last frame have still been collected,
    // and the next step applies them before it ends.
    runLeft_ = 0;
  }
}

// Hands over what was recorded before the coming frame in three passes: answers laid ready, then
// inputs, then answers to requests.
void Replay::applyPending(GameHost& game) {
  auto scope = game.enter();
  eng::World& w = game.world();
  // answers to questions first: an input of this frame may ask them
  for (const rec::Item* it : answers_)
    if (!isRequestAnswer(it->kind)) outside_.answer(*it, w.posted());
  for (const rec::Item* it : inputs_) {
    // An input that had an effect in the recorded run but finds no target here shows that the two
    // worlds have parted.
    const InputResult r = applyInput(w, it->input);
    // the switches of this machine's games service are not there: their answers are
    if (r != InputResult::Ok && it->input.kind != eng::InputEvent::Kind::Service)
      outside_.diverge(inputName(it->input) + " found nothing to act on");
  }
  for (const rec::Item* it : answers_)
    if (isRequestAnswer(it->kind)) outside_.answer(*it, w.posted());
  // The pointers are dropped here because readSegment only appends.
  inputs_.clear();
  answers_.clear();
}

// Runs one recorded frame and returns true, or returns false when the recording is at its end or
// the window was closed. Without a front end nothing is presented, but the steps are the same.
bool Replay::step(GameHost& game, FrontEnd* frontEnd) {
  // framesRun_ counts finished frames, so the first frame is reported as frame 1.
  outside_.setFrame(framesRun_ + 1);
  // Comes before the end check so that items after the last frame are applied too. Inside a run of
  // equal frames both lists are empty and this does nothing.
  applyPending(game);
  if (runLeft_ == 0) {
    // Checked only here, when no further frame can bring the missing events.
    if (outside_.videoEventsAhead() > 0)
      outside_.diverge(std::to_string(outside_.videoEventsAhead()) + " video events of the recording never came");
    return false;
  }
  if (frontEnd) {
    // Made on the first frame with a front end and kept for the rest of the replay.
    if (!scratch_) {
      eng::World::Scope keep(game.world());
      scratch_ = std::make_unique<eng::World>();
    }
    {
      // The window's live input goes to the scratch world instead of the game's, so keys or clicks
      // of whoever is watching do not change the replay. Only the request to close is heeded.
      eng::World::Scope nothing(*scratch_);
      if (!frontEnd->pumpInput(*scratch_)) {
        // Tells a closed window from the end of the recording, as step returns false for both. The
        // frame is not run or counted.
        closed_ = true;
        return false;
      }
    }
    auto scope = game.enter();
    // The step is the recorded one and not measured time; any other would lead to a different
    // state.
    frameAndPresent(game, *frontEnd, dt_);
  } else {
    game.frame(dt_);
  }
  ++framesRun_;
  // A frame item with repeat 3 serves three calls: runLeft_ goes 2, 1, 0, and only then does next_
  // pass the item and the next segment get read.
  if (--runLeft_ == 0) {
    ++next_;
    readSegment();
  }
  return true;
}

// --- answers as script lines ---

namespace {

constexpr std::array<std::pair<rec::Item::Kind, std::string_view>, 9> kAnswerKinds{{
    {rec::Item::Kind::SignIn, "signin"},
    {rec::Item::Kind::Score, "score"},
    {rec::Item::Kind::Scores, "board"},
    {rec::Item::Kind::CloudOpen, "cloud-open"},
    {rec::Item::Kind::CloudCommit, "cloud-write"},
    {rec::Item::Kind::CloudRead, "cloud-read"},
    {rec::Item::Kind::StoreProblem, "store-problem"},
    {rec::Item::Kind::GamesProblem, "games-problem"},
    {rec::Item::Kind::OpenUrl, "url"},
}};

// Two lowercase digits a byte, high half first: 167 becomes "a7". bytesOf reads this form back.
std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

// An empty text is valid and gives no bytes; nullopt means an odd length, too many bytes or a
// character that is no lowercase hex digit.
std::optional<std::vector<uint8_t>> bytesOf(const std::string& hex) {
  // The length is checked before memory is reserved for the result.
  if (hex.size() % 2 != 0 || hex.size() / 2 > plat::SavedGames::kMaxBytes) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "a7" the halves are 10 and 7, giving 10 * 16 + 7 = 167.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::string statusName(uint8_t status) {
  return std::string(plat::savedGameStatusName(static_cast<plat::SavedGameStatus>(status)));
}

}  // namespace

// Empty for kinds that have no row in the table: frames, inputs and video events.
std::string answerKind(const rec::Item& item) {
  for (const auto& [kind, name] : kAnswerKinds)
    if (kind == item.kind) return std::string(name);
  return {};
}

std::string answerJson(const rec::Item& it) {
  nlohmann::ordered_json j;
  using K = rec::Item::Kind;
  switch (it.kind) {
    case K::SignIn:
      j["ok"] = it.ok;
      j["signedIn"] = it.status != 0;
      j["id"] = it.text;
      j["name"] = it.text2;
      break;
    case K::Score:
    case K::OpenUrl: j["ok"] = it.ok; break;
    case K::Scores: {
      j["board"] = it.text;
      nlohmann::ordered_json entries = nlohmann::ordered_json::array();
      for (const plat::LeaderboardEntry& e : it.entries)
        entries.push_back({{"rank", e.rank}, {"id", e.playerId}, {"name", e.displayName}, {"score", e.score}, {"time", e.unixTime}});
      j["entries"] = std::move(entries);
      break;
    }
    case K::CloudOpen:
      j["status"] = statusName(it.status);
      j["name"] = it.text;
      j["playedMs"] = it.number;
      j["description"] = it.text2;
      break;
    case K::CloudCommit: j["status"] = statusName(it.status); break;
    case K::CloudRead:
      j["status"] = statusName(it.status);
      j["bytes"] = hexOf(it.bytes);
      break;
    case K::StoreProblem:
    case K::GamesProblem: j["text"] = it.text; break;
    case K::Video:
    case K::Frame:
    case K::Input: break;
  }
  // texts that are no UTF-8 cannot be JSON: their odd bytes become U+FFFD
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<rec::Item> parseAnswer(const std::string& kind, const std::string& json, std::string* why) {
  auto refuse = [&](const std::string& r) -> std::optional<rec::Item> {
    if (why) *why = r;
    return std::nullopt;
  };
  rec::Item it;
  bool known = false;
  for (const auto& [k, name] : kAnswerKinds)
    if (name == kind) {
      it.kind = k;
      known = true;
    }
  if (!known) return refuse("unknown answer " + eng::escapeBadBytes(kind));
  if (json.size() > plat::SavedGames::kMaxBytes * 2 + 4096) return refuse("an answer longer than any service gives");
  const auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return refuse("answer " + kind + " takes a JSON object");
  std::string fault;
  auto text = [&](const char* key, size_t most) -> std::string {
    auto f = j.find(key);
    if (f == j.end() || !f->is_string() || f->get_ref<const std::string&>().size() > most) {
      if (fault.empty()) fault = std::string(key) + " must be a text of at most " + std::to_string(most) + " bytes";
      return {};
    }
    return f->get<std::string>();
  };
  auto flag = [&](const char* key) {
    auto f = j.find(key);
    if (f == j.end() || !f->is_boolean()) {
      if (fault.empty()) fault = std::string(key) + " must be true or false";
      return false;
    }
    return f->get<bool>();
  };
  auto whole = [&](const nlohmann::json& o, const char* key, int64_t lo, int64_t hi) -> int64_t {
    auto f = o.find(key);
    // a number past 2^63 - 1 is held unsigned: taken as a signed one it would come
    // back negative
    const bool inRange = f != o.end() && f->is_number_integer() &&
                         (f->is_number_unsigned() ? f->get<uint64_t>() <= static_cast<uint64_t>(hi)
                                                  : f->get<int64_t>() >= lo && f->get<int64_t>() <= hi);
    if (!inRange) {
      if (fault.empty()) fault = std::string(key) + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
      return 0;
    }
    return f->get<int64_t>();
  };
  auto status = [&]() -> uint8_t {
    const std::string s = text("status", 64);
    for (uint8_t v = 0; v <= 4; ++v)
      if (statusName(v) == s) return v;
    if (fault.empty()) fault = "status must be one of success, not signed in, not found, i/o error, busy";
    return 0;
  };
  constexpr int64_t kMost = INT64_MAX;
  constexpr int64_t kLeast = INT64_MIN;
  using K = rec::Item::Kind;
  switch (it.kind) {
    case K::SignIn:
      it.ok = flag("ok");
      it.status = flag("signedIn") ? 1 : 0;
      it.text = text("id", 4096);
      it.text2 = text("name", 4096);
      break;
    case K::Score:
    case K::OpenUrl: it.ok = flag("ok"); break;
    case K::Scores: {
      it.text = text("board", 4096);
      auto e = j.find("entries");
      if (e == j.end() || !e->is_array() || e->size() > rec::kMaxBoardEntries) {
        if (fault.empty()) fault = "entries must be a list of at most " + std::to_string(rec::kMaxBoardEntries);
        break;
      }
      for (const auto& o : *e) {
        if (!o.is_object()) {
          if (fault.empty()) fault = "each entry must be an object";
          break;
        }
        plat::LeaderboardEntry le;
        le.rank = static_cast<int>(whole(o, "rank", 0, static_cast<int64_t>(rec::kMaxBoardEntries)));
        auto str = [&](const char* key) -> std::string {
          auto f = o.find(key);
          if (f == o.end() || !f->is_string() || f->get_ref<const std::string&>().size() > 4096) {
            if (fault.empty()) fault = std::string("an entry's ") + key + " must be a text";
            return {};
          }
          return f->get<std::string>();
        };
        le.playerId = str("id");
        le.displayName = str("name");
        le.score = whole(o, "score", kLeast, kMost);
        le.unixTime = whole(o, "time", kLeast, kMost);
        it.entries.push_back(std::move(le));
      }
      break;
    }
    case K::CloudOpen:
      it.status = status();
      it.text = text("name", 4096);
      it.number = whole(j, "playedMs", 0, kMost);
      it.text2 = text("description", plat::SavedGames::kMaxDescriptionBytes);
      break;
    case K::CloudCommit: it.status = status(); break;
    case K::CloudRead: {
      it.status = status();
      auto b = bytesOf(text("bytes", plat::SavedGames::kMaxBytes * 2));
      if (!b) {
        if (fault.empty()) fault = "bytes must be lowercase hex digits, two a byte";
      } else {
        it.bytes = std::move(*b);
      }
      break;
    }
    case K::StoreProblem:
    case K::GamesProblem: it.text = text("text", 4096); break;
    case K::Video:
    case K::Frame:
    case K::Input: break;
  }
  if (!fault.empty()) return refuse("answer " + kind + ": " + fault);
  return it;
}

}  // namespace host
