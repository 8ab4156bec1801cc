// The scripted saved games: copies in memory, answers by script, completions posted.
#include "platform/FakeSavedGames.h"

#include <algorithm>
#include <utility>

#include "engine/MainThread.h"

namespace plat {

// Keeps named saved games in memory and answers open, commit and read from a script. Each request
// takes its status from next() at the call, then posts a completion that does the work on the
// shared State if that status is Success. Script answers are therefore used up in call order,
// while stored copies change in the order the queue runs the completions.
FakeSavedGames::FakeSavedGames(eng::MainThreadQueue& frame, std::function<bool()> signedIn)
    : frame_(frame), signedIn_(std::move(signedIn)), state_(std::make_shared<State>()) {}

void FakeSavedGames::script(SavedGameStep step, std::vector<SavedGameStatus> statuses) {
  // Replaces whatever answers of this step were still unused.
  state_->script[step] = std::move(statuses);
}

void FakeSavedGames::put(const std::string& name, Copy copy) { state_->games[name].push_back(std::move(copy)); }

std::vector<FakeSavedGames::Copy> FakeSavedGames::copies(const std::string& name) const {
  auto it = state_->games.find(name);
  return it == state_->games.end() ? std::vector<Copy>{} : it->second;
}

int FakeSavedGames::calls(SavedGameStep step) const {
  auto it = state_->calls.find(step);
  return it == state_->calls.end() ? 0 : it->second;
}

// Counts the request and uses up one scripted answer even when an injected failure then overrides
// it. A scripted Success does not bypass the sign-in check: without a callback, or signed out, the
// answer is NotSignedIn.
SavedGameStatus FakeSavedGames::next(SavedGameStep step) {
  ++state_->calls[step];
  std::vector<SavedGameStatus>& queue = state_->script[step];
  SavedGameStatus scripted = SavedGameStatus::Success;
  if (!queue.empty()) {
    scripted = queue.front();
    queue.erase(queue.begin());
  }
  if (auto failure = injected(step)) return *failure;
  if (scripted != SavedGameStatus::Success) return scripted;
  return signedIn_ && signedIn_() ? SavedGameStatus::Success : SavedGameStatus::NotSignedIn;
}

void FakeSavedGames::open(std::string name, Opened done) {
  const SavedGameStatus status = next(SavedGameStep::Open);
  frame_.post([state = state_, name = std::move(name), status, done = std::move(done)] {
    SavedGameInfo info;
    info.name = name;
    if (status == SavedGameStatus::Success) {
      auto it = state->games.find(name);
      if (it != state->games.end() && !it->second.empty()) {
        auto& copies = it->second;
        // Longest played time; the first stored on a tie.
        auto best = std::max_element(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
          return a.playedTime < b.playedTime;
        });
        // Copied out first, since assign() must not be given a reference into the vector it
        // overwrites.
        Copy kept = *best;
        copies.assign(1, kept);
        info.playedTime = kept.playedTime;
        info.description = kept.description;
      }
    }
    // An unknown name still opens with Success, carrying just the name; nothing is stored until a
    // commit.
    if (done) done(status, std::move(info));
  });
}

void FakeSavedGames::commit(const SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                            std::chrono::milliseconds playedTime, std::string description, Written done) {
  SavedGameStatus status = next(SavedGameStep::Commit);
  // Both limits are inclusive: exactly kMaxBytes passes, one byte more gives IoError. A failure
  // already chosen by next() is kept.
  if (status == SavedGameStatus::Success &&
      (bytes.size() > kMaxBytes || description.size() > kMaxDescriptionBytes || playedTime.count() < 0))
    status = SavedGameStatus::IoError;
  // The name is copied because the caller's `game` may be gone when this runs; mutable lets the
  // captured bytes and description be moved out.
  frame_.post([state = state_, name = game.name, bytes = std::move(bytes), playedTime,
                          description = std::move(description), status, done = std::move(done)]() mutable {
    // Drops every earlier copy, even one with a longer played time.
    if (status == SavedGameStatus::Success)
      state->games[name].assign(1, Copy{playedTime, std::move(description), std::move(bytes)});
    if (done) done(status);
  });
}

void FakeSavedGames::read(const SavedGameInfo& game, Read done) {
  const SavedGameStatus status = next(SavedGameStep::Read);
  frame_.post([state = state_, name = game.name, status, done = std::move(done)] {
    std::vector<std::uint8_t> bytes;
    if (status == SavedGameStatus::Success) {
      auto it = state->games.find(name);
      if (it != state->games.end() && !it->second.empty()) {
        // Picks the copy open() would keep but leaves the others stored; with no copy the bytes
        // stay empty under Success.
        const auto& copies = it->second;
        bytes = std::max_element(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
                  return a.playedTime < b.playedTime;
                })->bytes;
      }
    }
    if (done) done(status, std::move(bytes));
  });
}

}  // namespace plat
