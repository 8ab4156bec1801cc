// The scripted games service: answers set by the test, completions posted.
#include "platform/FakeGamesService.h"

#include "engine/MainThread.h"

namespace plat {

// Plays a games service from one shared State. A request fixes its outcome when called and posts a
// completion; the signed-in flag and the best scores change only once the frame queue runs it. The
// saved games ask the same flag through a callback, so one sign-in governs both, and state_ must
// be initialised before savedGames_ captures it.
FakeGamesService::FakeGamesService(eng::MainThreadQueue& frame, std::string playerId, std::string displayName)
    : frame_(frame), state_(std::make_shared<State>()), savedGames_(frame, [state = state_] { return state->signedIn; }) {
  state_->playerId = std::move(playerId);
  state_->displayName = std::move(displayName);
}

void FakeGamesService::signIn(Done done) {
  ++state_->signInCalls;
  frame_.post([state = state_, ok = state_->signInOk, done = std::move(done)] {
    state->signedIn = ok;
    if (done) done(ok);
  });
}

bool FakeGamesService::signedIn() const { return state_->signedIn; }
std::string FakeGamesService::playerId() const { return state_->signedIn ? state_->playerId : std::string(); }
std::string FakeGamesService::displayName() const {
  return state_->signedIn ? state_->displayName : std::string();
}
void FakeGamesService::setSignInResult(bool ok) { state_->signInOk = ok; }
void FakeGamesService::setReportResult(bool ok) { state_->reportOk = ok; }
int FakeGamesService::signInCalls() const { return state_->signInCalls; }
std::vector<std::pair<std::string, std::int64_t>> FakeGamesService::reports() const { return state_->reports; }

void FakeGamesService::reportScore(std::string_view leaderboardId, std::int64_t score, Done done) {
  state_->reports.emplace_back(std::string(leaderboardId), score);
  // Judged at the call: a report made before the sign-in completion has run fails, yet still shows
  // in reports().
  bool ok = state_->reportOk && state_->signedIn && validLeaderboardId(leaderboardId);
  frame_.post([state = state_, id = std::string(leaderboardId), score, ok, done = std::move(done)] {
    if (ok) {
      auto it = state->best.find(id);
      // Only a higher score replaces the stored one: 80 then 50 leaves 80.
      if (it == state->best.end() || score > it->second) state->best[id] = score;
    }
    if (done) done(ok);
  });
}

// Needs no sign-in; a board without an accepted report is empty.
std::vector<LeaderboardEntry> FakeGamesService::scores(std::string_view leaderboardId) const {
  auto it = state_->best.find(leaderboardId);
  if (it == state_->best.end()) return {};
  return {LeaderboardEntry{1, state_->playerId, state_->displayName, it->second, 0}};
}

}  // namespace plat
