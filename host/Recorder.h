// Recording a game as it is played (--record FILE): the host hands its recorder the
// start (seed, tables, the store as found), every frame's step, every input the
// world hears and every answer its services give; blocks reach the file as they
// fill, and the end block, with the final state's hash, as the game ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "host/RecordingFile.h"
#include "platform/GamesService.h"
#include "platform/SavedGames.h"
#include "platform/VideoAds.h"

namespace host {

// Opens `path` as given to write an output of the game's (a recording, a script): a
// new file, or a plain file of this one name, emptied only once it is known to be
// one. Never through a symbolic link, never a file with other names (a hard link:
// writing here would write there), never a FIFO or a device; what is refused keeps
// its bytes. -1 with the reason, naming what stands there, in `*why`.
[[nodiscard]] int openOutputFile(const std::string& path, std::string* why);

class Recorder {
 public:
  // Opens `path` as openOutputFile() does. Null with the reason in `*why`.
  static std::shared_ptr<Recorder> open(const std::string& path, std::string* why);
  // A recorder that hands its blocks to `sink` (tests).
  explicit Recorder(std::function<bool(std::string_view)> sink);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A recording covers one game: a second host given the same recorder (a relaunch)
  // finds it started and records nothing.
  [[nodiscard]] bool started() const noexcept { return started_; }
  [[nodiscard]] bool recording() const noexcept { return started_ && !closed_ && !failed_; }
  void start(const rec::Header& header);
  void input(const eng::InputEvent& e);
  void answer(rec::Item item);
  void frame(float dt);
  void close(const rec::End& end);
  [[nodiscard]] uint64_t frames() const noexcept { return frames_; }
  [[nodiscard]] uint64_t bytesWritten() const noexcept { return written_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

 private:
  void flushRun();
  void flushBlock();
  void write(std::string_view bytes);

  std::function<bool(std::string_view)> sink_;
  std::string path_;
  int fd_ = -1;
  bool started_ = false;
  bool closed_ = false;
  bool failed_ = false;
  std::string items_;
  float previousDt_ = 0;
  float runDt_ = 0;
  uint32_t runFrames_ = 0;
  uint64_t frames_ = 0;
  uint64_t framesAtBlock_ = 0;
  uint64_t written_ = 0;
};

// The store the game reaches while it is recorded: everything passes through; a
// change of the problem the store reports is an answer from outside.
class RecordingStore final : public eng::ForwardingStore {
 public:
  RecordingStore(eng::KeyValueStore& inner, Recorder& recorder) : ForwardingStore(inner), recorder_(recorder) {}
  [[nodiscard]] std::string problem() const override;

 private:
  Recorder& recorder_;
  mutable std::string last_;
};

// The games service the game reaches while it is recorded: every answer of the real
// one is written down as it is delivered. Who is signed in changes only as a
// sign-in's answer arrives, so that a replay, which knows no more than the answers,
// sees it change on the same frame.
class RecordingGamesService final : public plat::GamesService {
 public:
  RecordingGamesService(plat::GamesService& inner, Recorder& recorder);
  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override { return signedIn_; }
  [[nodiscard]] std::string playerId() const override { return playerId_; }
  [[nodiscard]] std::string displayName() const override { return displayName_; }
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<plat::LeaderboardEntry> scores(std::string_view leaderboardId) const override;
  [[nodiscard]] plat::SavedGames* savedGames() noexcept override { return inner_.savedGames() ? &saved_ : nullptr; }
  void waitIdle() override { inner_.waitIdle(); }
  // A change of it is an answer from outside, as the store's is.
  [[nodiscard]] std::string problem() const override;

 private:
  class Saved final : public plat::SavedGames {
   public:
    Saved(plat::GamesService& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
    void open(std::string name, Opened done) override;
    void commit(const plat::SavedGameInfo& game, std::vector<std::uint8_t> bytes, std::chrono::milliseconds playedTime,
                std::string description, Written done) override;
    void read(const plat::SavedGameInfo& game, Read done) override;

   private:
    plat::GamesService& inner_;
    Recorder& recorder_;
  };

  plat::GamesService& inner_;
  Recorder& recorder_;
  Saved saved_;
  bool signedIn_ = false;
  std::string playerId_;
  std::string displayName_;
  mutable std::string lastProblem_;
};

// The video services with each event they deliver told to `note` as it is
// delivered ("rewarded loaded", "placement finished"): a recording writes them down,
// a replay checks them against the recording.
using VideoNote = std::function<void(const std::string& event)>;

class NotedRewardedVideo final : public plat::RewardedVideoService {
 public:
  NotedRewardedVideo(plat::RewardedVideoService& inner, VideoNote note) : inner_(inner), note_(std::move(note)) {}
  void initialize(std::string_view appId) override { inner_.initialize(appId); }
  void setEvents(plat::RewardedVideoEvents events) override;
  void loadAd(const plat::AdRequest& request, std::string_view adUnitId) override { inner_.loadAd(request, adUnitId); }
  [[nodiscard]] bool isLoaded() const override { return inner_.isLoaded(); }
  void show() override { inner_.show(); }

 private:
  plat::RewardedVideoService& inner_;
  VideoNote note_;
};

class NotedPlacementVideo final : public plat::PlacementVideoService {
 public:
  NotedPlacementVideo(plat::PlacementVideoService& inner, VideoNote note) : inner_(inner), note_(std::move(note)) {}
  void initialize(std::string_view gameId, bool testMode) override { inner_.initialize(gameId, testMode); }
  [[nodiscard]] bool isReady(std::string_view placementId) const override { return inner_.isReady(placementId); }
  void show(std::string_view placementId, std::function<void(plat::ShowResult)> onFinish) override;

 private:
  plat::PlacementVideoService& inner_;
  VideoNote note_;
};

}  // namespace host
