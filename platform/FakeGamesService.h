// The scripted games service of tests.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FakeSavedGames.h"
#include "platform/GamesService.h"
#include "platform/GamesServiceSwitches.h"

namespace eng {
class MainThreadQueue;
}

namespace plat {

// Scripted answers for tests: no files, no threads. Completions are posted to the
// frame thread's queue `frame` like the real ones, and the state they report (signed
// in, the board) changes only when they run.
class FakeGamesService final : public GamesService, public GamesServiceSwitches {
 public:
  // `frame` must outlive the fake.
  explicit FakeGamesService(eng::MainThreadQueue& frame, std::string playerId = "fake-player",
                            std::string displayName = "테스트");

  void signIn(Done done) override;
  [[nodiscard]] bool signedIn() const override;
  [[nodiscard]] std::string playerId() const override;
  [[nodiscard]] std::string displayName() const override;
  void reportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
  [[nodiscard]] std::vector<LeaderboardEntry> scores(std::string_view leaderboardId) const override;

  [[nodiscard]] SavedGames* savedGames() noexcept override { return &savedGames_; }
  [[nodiscard]] FakeSavedGames& fakeSavedGames() noexcept { return savedGames_; }

  // --- switches ---
  void setSignInResult(bool ok) override;
  [[nodiscard]] SavedGameFailures& savedGameFailures() noexcept override { return savedGames_; }
  void setReportResult(bool ok);

  // --- what it was asked ---
  [[nodiscard]] int signInCalls() const;
  // Every report asked for, answered or not, in order: (board, score).
  [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> reports() const;

 private:
  struct State {
    std::string playerId;
    std::string displayName;
    bool signInOk = true;
    bool reportOk = true;
    bool signedIn = false;
    int signInCalls = 0;
    std::vector<std::pair<std::string, std::int64_t>> reports;
    std::map<std::string, std::int64_t, std::less<>> best;
  };
  // Shared with the posted completions, which may run after the fake is gone.
  eng::MainThreadQueue& frame_;
  std::shared_ptr<State> state_;
  FakeSavedGames savedGames_;
};

}  // namespace plat
