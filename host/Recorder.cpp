// The recorder and the services that write their answers into it.
#include "host/Recorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/StdBit.h"
#include "engine/Log.h"
#include "platform/Paths.h"

namespace host {

namespace {
// A block reaches the file once its items pass this many bytes or this many frames
// (a minute of play), so a game that dies loses little.
constexpr size_t kBlockBytes = 64u << 10;
// Counted in frames, not in time: 3600 make a minute at 60 frames a second, but half a minute at
// 120.
constexpr uint64_t kBlockFrames = 3600;
}  // namespace

int openOutputFile(const std::string& path, std::string* why) {
  // no O_TRUNC: the checks come first, and a file they refuse is left as it was
  const int fd = plat::openOwnFile(path, O_WRONLY | O_CREAT);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    std::string reason = std::strerror(err);
    if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
      reason = "a file with other names (a hard link), left as it was: writing here would write there";
    else if (err == ELOOP)
      reason = "a symbolic link, left as it was: a link is never written through";
    else if (err != EISDIR && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      reason = std::string(plat::fileKindName(st.st_mode)) + ", not a regular file; left as it was";
    if (why) *why = reason;
    errno = err;
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    if (why) *why = std::strerror(err);
    errno = err;
    return -1;
  }
  return fd;
}

std::shared_ptr<Recorder> Recorder::open(const std::string& path, std::string* why) {
  const int fd = openOutputFile(path, why);
  if (fd < 0) return nullptr;
  auto r = std::make_shared<Recorder>([fd](std::string_view bytes) { return plat::writeAll(fd, bytes); });
  r->fd_ = fd;
  r->path_ = path;
  return r;
}

Recorder::Recorder(std::function<bool(std::string_view)> sink) : sink_(std::move(sink)) {}

Recorder::~Recorder() {
  if (fd_ >= 0) ::close(fd_);
}

// A failure is final: after one refused write nothing more is sent, so the file never continues
// past a gap, and recording() turns false for the callers.
void Recorder::write(std::string_view bytes) {
  if (failed_) return;
  if (!sink_(bytes)) {
    failed_ = true;
    eng::log("recording " + path_ + ": cannot be written (" + std::strerror(errno) + "); recording stops");
    return;
  }
  written_ += bytes.size();
}

// Until this has run, recording() is false and frames, inputs and answers are dropped, which keeps
// the header the first block of the file.
void Recorder::start(const rec::Header& header) {
  if (started_) return;
  started_ = true;
  write(rec::fileStart() + rec::headerBlock(header));
}

// Turns the pending run of equal steps into one item. encodeItem also moves previousDt_ on, so
// runs must be encoded in the order they were played.
void Recorder::flushRun() {
  if (runFrames_ == 0) return;
  rec::Item it;
  it.kind = rec::Item::Kind::Frame;
  it.dt = runDt_;
  it.repeat = runFrames_;
  rec::encodeItem(it, previousDt_, items_);
  runFrames_ = 0;
}

// The pending run goes in first, so that a block holds everything up to the current frame. With no
// items no block is written, but the frame count restarts all the same.
void Recorder::flushBlock() {
  flushRun();
  if (!items_.empty()) write(rec::itemsBlock(items_));
  items_.clear();
  framesAtBlock_ = frames_;
}

void Recorder::input(const eng::InputEvent& e) {
  rec::Item it;
  it.kind = rec::Item::Kind::Input;
  it.input = e;
  answer(std::move(it));
}

void Recorder::answer(rec::Item item) {
  if (!recording()) return;
  // The frames played so far must stand before this item, or a replay would meet it on the wrong
  // frame: ten frames, an input and five frames become a run of 10, the input and a run of 5.
  flushRun();
  rec::encodeItem(item, previousDt_, items_);
  if (items_.size() >= kBlockBytes) flushBlock();
}

void Recorder::frame(float dt) {
  if (!recording()) return;
  ++frames_;
  // Steps are compared as bits, as encodeItem does, so a run holds only steps that are identical
  // to the last bit.
  if (runFrames_ > 0 && std::bit_cast<uint32_t>(dt) == std::bit_cast<uint32_t>(runDt_) && runFrames_ < 0xFFFFFFFFu) {
    ++runFrames_;
  } else {
    flushRun();
    runDt_ = dt;
    runFrames_ = 1;
  }
  // A steady run grows runFrames_ and adds nothing to items_, so the size test alone would leave
  // it in memory; the frame count forces it out.
  if (items_.size() >= kBlockBytes || frames_ - framesAtBlock_ >= kBlockFrames) flushBlock();
}

void Recorder::close(const rec::End& end) {
  if (!recording()) return;
  // Whatever is still pending must precede the end block. If this write fails, failed_ is set and
  // the end block is not written either.
  flushBlock();
  write(rec::endBlock(end));
  closed_ = true;
  if (fd_ >= 0) {
    ::close(fd_);
    // Keeps the destructor from closing the same number again, which by then may belong to another
    // file.
    fd_ = -1;
  }
}

// --- the store ---

namespace {
// A problem told to the game is written down when it differs from the last one told.
std::string noted(Recorder& recorder, rec::Item::Kind kind, std::string problem, std::string& last) {
  if (problem != last) {
    last = problem;
    rec::Item it;
    it.kind = kind;
    it.text = problem;
    recorder.answer(std::move(it));
  }
  return problem;
}
}  // namespace

std::string RecordingStore::problem() const {
  return noted(recorder_, rec::Item::Kind::StoreProblem, inner_.problem(), last_);
}

// --- the games service ---

RecordingGamesService::RecordingGamesService(plat::GamesService& inner, Recorder& recorder)
    : inner_(inner), recorder_(recorder), saved_(inner, recorder) {}

void RecordingGamesService::signIn(Done done) {
  inner_.signIn([this, done = std::move(done)](bool ok) {
    // The three fields are refreshed before done runs, so the game's handler already sees the new
    // player. The lambda holds `this`, so this object must outlive a pending sign-in.
    signedIn_ = inner_.signedIn();
    playerId_ = inner_.playerId();
    displayName_ = inner_.displayName();
    rec::Item it;
    it.kind = rec::Item::Kind::SignIn;
    // what the game can tell after the answer: the answer and who is signed in
    it.ok = ok;
    it.status = signedIn_ ? 1 : 0;
    it.text = playerId_;
    it.text2 = displayName_;
    // Written down before done is called: anything the handler causes to be recorded then follows
    // the answer that caused it. The other answers below keep the same order.
    recorder_.answer(std::move(it));
    if (done) done(ok);
  });
}

void RecordingGamesService::reportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
  inner_.reportScore(leaderboardId, score, [this, done = std::move(done)](bool ok) {
    rec::Item it;
    it.kind = rec::Item::Kind::Score;
    it.ok = ok;
    recorder_.answer(std::move(it));
    if (done) done(ok);
  });
}

std::string RecordingGamesService::problem() const {
  return noted(recorder_, rec::Item::Kind::GamesProblem, inner_.problem(), lastProblem_);
}

std::vector<plat::LeaderboardEntry> RecordingGamesService::scores(std::string_view leaderboardId) const {
  std::vector<plat::LeaderboardEntry> r = inner_.scores(leaderboardId);
  rec::Item it;
  it.kind = rec::Item::Kind::Scores;
  it.text = std::string(leaderboardId);
  it.entries = r;
  // This answer is returned at once rather than delivered later, so it is recorded at the moment
  // of the call, with a copy of the entries.
  recorder_.answer(std::move(it));
  return r;
}

void RecordingGamesService::Saved::open(std::string name, Opened done) {
  // Used without a null check: the game gets this wrapper from savedGames() only while the inner
  // service has saved games.
  inner_.savedGames()->open(std::move(name), [this, done = std::move(done)](plat::SavedGameStatus s, plat::SavedGameInfo info) {
    rec::Item it;
    it.kind = rec::Item::Kind::CloudOpen;
    it.status = static_cast<uint8_t>(s);
    it.text = info.name;
    it.number = info.playedTime.count();
    it.text2 = info.description;
    recorder_.answer(std::move(it));
    // info is moved only here, after the item has taken its copies.
    if (done) done(s, std::move(info));
  });
}

void RecordingGamesService::Saved::commit(const plat::SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                                          std::chrono::milliseconds playedTime, std::string description, Written done) {
  inner_.savedGames()->commit(game, std::move(bytes), playedTime, std::move(description),
                              [this, done = std::move(done)](plat::SavedGameStatus s) {
                                rec::Item it;
                                it.kind = rec::Item::Kind::CloudCommit;
                                // The status is all the game learns from a commit, so the bytes it
                                // sent are not recorded.
                                it.status = static_cast<uint8_t>(s);
                                recorder_.answer(std::move(it));
                                if (done) done(s);
                              });
}

void RecordingGamesService::Saved::read(const plat::SavedGameInfo& game, Read done) {
  inner_.savedGames()->read(game, [this, done = std::move(done)](plat::SavedGameStatus s, std::vector<std::uint8_t> bytes) {
    rec::Item it;
    it.kind = rec::Item::Kind::CloudRead;
    it.status = static_cast<uint8_t>(s);
    it.bytes = bytes;
    recorder_.answer(std::move(it));
    if (done) done(s, std::move(bytes));
  });
}

// --- the video services ---

void NotedRewardedVideo::setEvents(plat::RewardedVideoEvents e) {
  auto noted = [this](const char* event, std::function<void()> f) -> std::function<void()> {
    // Takes copies of note_ and the handler, not `this`. The event is kept as a bare pointer,
    // which is fine for the string literals passed below but not for a temporary string.
    return [note = note_, event, f = std::move(f)] {
      note(event);
      if (f) f();
    };
  };
  plat::RewardedVideoEvents w;
  // The wrapper is set even where the game gave no handler, so the event is noted all the same.
  w.onLoaded = noted("rewarded loaded", std::move(e.onLoaded));
  w.onFailedToLoad = noted("rewarded failed to load", std::move(e.onFailedToLoad));
  w.onOpened = noted("rewarded opened", std::move(e.onOpened));
  w.onStarted = noted("rewarded started", std::move(e.onStarted));
  w.onClosed = noted("rewarded closed", std::move(e.onClosed));
  w.onRewarded = noted("rewarded rewarded", std::move(e.onRewarded));
  w.onLeftApplication = noted("rewarded left the application", std::move(e.onLeftApplication));
  inner_.setEvents(std::move(w));
}

void NotedPlacementVideo::show(std::string_view placementId, std::function<void(plat::ShowResult)> onFinish) {
  inner_.show(placementId, [note = note_, onFinish = std::move(onFinish)](plat::ShowResult r) {
    // Noted ahead of onFinish, so the note comes before anything the game does in response.
    note("placement " + std::string(plat::showResultName(r)));
    if (onFinish) onFinish(r);
  });
}

}  // namespace host
