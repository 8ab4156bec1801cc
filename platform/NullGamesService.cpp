// The games service that never signs in: failures answered a frame later, each kind
// logged once.
#include "platform/NullGamesService.h"

#include <utility>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace plat {
namespace {

// Says `line` the first time only.
void once(bool& told, const char* line) {
  // The flag belongs to the caller, so each kind of request is silenced separately and per service
  // object.
  if (told) return;
  told = true;
  eng::log(line);
}

// Runs done(args...) at the frame queue's next drain.
template <class Done, class... Args>
void answer(eng::MainThreadQueue& frame, Done done, Args... args) {
  // The callback and its arguments move into the closure because the caller's frame is gone by the
  // drain. Nothing of the service is captured, so a pending answer still runs after the service is
  // destroyed. The closure is mutable so that the arguments can be moved out, which suits a single
  // run.
  frame.post([done = std::move(done), ... args = std::move(args)]() mutable {
    if (done) done(std::move(args)...);
  });
}

}  // namespace

NullGamesService::NullGamesService(eng::MainThreadQueue& frame) : frame_(frame), savedGames_(frame) {}

void NullGamesService::signIn(Done done) {
  once(toldSignIn_, "games service: none here; nobody signs in");
  answer(frame_, std::move(done), false);
}

void NullGamesService::reportScore(std::string_view, std::int64_t, Done done) {
  once(toldScores_, "games service: none here; scores are dropped");
  answer(frame_, std::move(done), false);
}

std::vector<LeaderboardEntry> NullGamesService::scores(std::string_view) const { return {}; }

// open, commit and read share this one flag: if a read comes first, a later open logs nothing.
void NullGamesService::NoSavedGames::tell() { once(told_, "saved games: none here; no cloud copy is kept"); }

void NullGamesService::NoSavedGames::open(std::string name, Opened done) {
  tell();
  // The requested name goes back even on failure; the other fields keep their defaults.
  SavedGameInfo info;
  info.name = std::move(name);
  answer(frame_, std::move(done), SavedGameStatus::NotSignedIn, std::move(info));
}

void NullGamesService::NoSavedGames::commit(const SavedGameInfo&, std::vector<std::uint8_t>, std::chrono::milliseconds,
                                            std::string, Written done) {
  tell();
  answer(frame_, std::move(done), SavedGameStatus::NotSignedIn);
}

void NullGamesService::NoSavedGames::read(const SavedGameInfo&, Read done) {
  tell();
  answer(frame_, std::move(done), SavedGameStatus::NotSignedIn, std::vector<std::uint8_t>{});
}

}  // namespace plat
