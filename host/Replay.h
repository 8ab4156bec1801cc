// Playing a recording again (--replay FILE): a game made with the recording's seed
// and start gets the recorded inputs before the frames they preceded, the recorded
// steps, and its services' answers from the recording, each on the frame it came in
// the recorded run. The store starts as the recorded run found it and keeps its
// writes in memory; the games service and the browser answer only what the
// recording says; the video overlay and everything else in the world run as they
// did, on the world's frames.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "host/RecordingFile.h"
#include "platform/GamesService.h"

class GameHost;

namespace host {

class FrontEnd;
struct ReplayState;

// The outside of a game that answers only what it is told: a replay tells it the
// recorded answers, a script its `answer` lines. Questions wait for their answers;
// an answer to a request is delivered on the next frame, as a service's would be.
class ScriptedOutside {
 public:
  ScriptedOutside();
  ~ScriptedOutside();
  ScriptedOutside(const ScriptedOutside&) = delete;
  ScriptedOutside& operator=(const ScriptedOutside&) = delete;

  // A store in memory that starts as `start` says (a replay).
  [[nodiscard]] std::unique_ptr<eng::KeyValueStore> memoryStore(const std::vector<rec::StoredValue>& start);
  // `inner` with the problem it reports told (a script); `inner` must outlive it.
  [[nodiscard]] std::unique_ptr<eng::KeyValueStore> toldStore(eng::KeyValueStore& inner);
  [[nodiscard]] std::unique_ptr<plat::GamesService> games();
  [[nodiscard]] std::function<bool(const std::string&)> openUrl();
  // Checks a video event against the next one expected (answer() with a Video item).
  [[nodiscard]] std::function<void(const std::string&)> videoCheck();
  // Video events expected that have not come.
  [[nodiscard]] size_t videoEventsAhead() const noexcept;

  // Hands over an answer: one to a question (a board, the browser, the store's or
  // the games service's problem) waits for the question; one to a request goes to
  // `queue` for the oldest request of its kind, and says so in divergence() when
  // there is none.
  void answer(const rec::Item& item, eng::MainThreadQueue& queue);
  // The frame that divergence messages name.
  void setFrame(uint64_t frame) noexcept;
  [[nodiscard]] const std::string& divergence() const noexcept;
  void diverge(const std::string& why);

 private:
  std::shared_ptr<ReplayState> state_;
};

// Whether an answer answers a request (delivered on the next frame) rather than a
// question asked while the game runs.
[[nodiscard]] bool isRequestAnswer(rec::Item::Kind kind) noexcept;

// An answer as a script line's argument writes it (JSON) and back: `answer KIND JSON`.
// Empty with the reason for a kind or a text it cannot be (outside input: sizes and
// numbers are checked as the recording's reader checks them).
[[nodiscard]] std::string answerKind(const rec::Item& item);
[[nodiscard]] std::string answerJson(const rec::Item& item);
[[nodiscard]] std::optional<rec::Item> parseAnswer(const std::string& kind, const std::string& json, std::string* why);

class Replay {
 public:
  // Reads and checks a whole recording (at most rec::kMaxFileBytes, a regular file
  // opened as given), a block at a time: a file that is no recording is refused by
  // its first bytes. Null with the reason in `*why`.
  static std::shared_ptr<Replay> load(const std::string& path, std::string* why);
  explicit Replay(rec::Recording recording);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  [[nodiscard]] const rec::Recording& recording() const noexcept { return recording_; }

  // What a replayed game reaches instead of this machine's services (the host asks).
  [[nodiscard]] std::unique_ptr<eng::KeyValueStore> makeStore();
  [[nodiscard]] std::unique_ptr<plat::GamesService> makeGames();
  [[nodiscard]] std::function<bool(const std::string&)> openUrl();
  // What the video services' events are checked with: each against the next one
  // the recording holds.
  [[nodiscard]] std::function<void(const std::string&)> videoCheck();

  // Plays one recorded frame: its inputs, its answers, the frame (drawn on
  // `frontEnd` when there is one). False once no frame is left; the inputs that
  // followed the last frame have then been applied. A front end's own input goes to
  // a world of nothing (the viewer of a replay can close the window, not play in
  // it); false too once it was closed.
  bool step(GameHost& game, FrontEnd* frontEnd = nullptr);
  [[nodiscard]] bool closed() const noexcept { return closed_; }
  [[nodiscard]] uint64_t framesRun() const noexcept { return framesRun_; }
  // The first place where the game did not follow the recording (an input its
  // target was missing for, an answer it never asked for, a question the recording
  // has no answer to); empty while it follows.
  [[nodiscard]] const std::string& divergence() const noexcept;

 private:
  void readSegment();
  void applyPending(GameHost& game);

  rec::Recording recording_;
  ScriptedOutside outside_;
  size_t next_ = 0;
  uint32_t runLeft_ = 0;
  float dt_ = 0;
  bool closed_ = false;
  std::unique_ptr<eng::World> scratch_;
  std::vector<const rec::Item*> inputs_;
  std::vector<const rec::Item*> answers_;
  uint64_t framesRun_ = 0;
};

}  // namespace host
