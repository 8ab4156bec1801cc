// The scripted saved games of tests.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SavedGames.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

// Saved games in memory with scripted answers, no files, no threads. Completions are
// posted to the frame thread's queue `frame`; what they change (the stored copies)
// changes only when they run.
class FakeSavedGames final : public SavedGames, public SavedGameFailures {
 public:
  // `frame` must outlive the fake.
  FakeSavedGames(eng::MainThreadQueue& frame, std::function<bool()> signedIn);

  struct Copy {
    std::chrono::milliseconds playedTime{0};
    std::string description;
    std::vector<std::uint8_t> bytes;
  };

  // The answers of the next requests of `step`, in order; once they are used up the
  // step works again. A scripted failure does no work.
  void script(SavedGameStep step, std::vector<SavedGameStatus> statuses);
  // Adds a copy beside those already stored, as another device's save would; two
  // copies are a conflict that the next open resolves.
  void put(const std::string& name, Copy copy);
  // The copies stored under `name` (one after an open or a commit).
  [[nodiscard]] std::vector<Copy> copies(const std::string& name) const;
  // Requests asked for so far, answered or not.
  [[nodiscard]] int calls(SavedGameStep step) const;

  void open(std::string name, Opened done) override;
  void commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes, std::chrono::milliseconds playedTime,
              std::string description, Written done) override;
  void read(const SavedGameInfo& game, Read done) override;

 private:
  struct State {
    std::map<std::string, std::vector<Copy>> games;
    std::map<SavedGameStep, std::vector<SavedGameStatus>> script;
    std::map<SavedGameStep, int> calls;
  };
  // The status this request answers: injected, scripted or Success.
  SavedGameStatus next(SavedGameStep step);

  eng::MainThreadQueue& frame_;
  std::function<bool()> signedIn_;
  // Shared with the posted completions, which may run after the fake is gone.
  std::shared_ptr<State> state_;
};

}  // namespace plat
