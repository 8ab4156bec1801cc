// The steps of a device on a games server, for tests: each hands its request to the
// online service and runs the completions it posts, so that a test reads as the
// player's steps one after another.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/MainThread.h"
#include "platform/OnlineGamesService.h"
#include "platform/OnlineHttp.h"
#include "platform/SavedGames.h"

namespace testsupport {

struct OnlineSteps {
  using OnlineGamesService = plat::OnlineGamesService;
  using SavedGameInfo = plat::SavedGameInfo;
  using SavedGameStatus = plat::SavedGameStatus;

  // A device keeping its files in `folder`, on the server at `url`, retrying at once.
  static std::unique_ptr<OnlineGamesService> deviceOn(const std::filesystem::path& folder, const std::string& url) {
    auto s = std::make_unique<OnlineGamesService>(eng::mainThread(), folder, url, plat::makeHttpTransport(url));
    s->setRetryWaits(std::chrono::milliseconds(1), std::chrono::milliseconds(20));
    return s;
  }

  // Work handed over, then its completions, until nothing more is left to run.
  static void settle(OnlineGamesService& s) {
    for (int i = 0; i < 8; ++i) {
      s.waitIdle();
      eng::mainThread().drain();
    }
  }
  // For what a retry does in its own time: looked at again and again, with a bound
  // far beyond what it needs.
  static bool eventually(OnlineGamesService& s, const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      settle(s);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  static bool signIn(OnlineGamesService& s) {
    int calls = 0;
    bool ok = false;
    s.signIn([&](bool result) {
      ++calls;
      ok = result;
    });
    settle(s);
    return calls == 1 && ok;
  }
  static bool report(OnlineGamesService& s, std::string_view board, std::int64_t score) {
    bool ok = false;
    s.reportScore(board, score, [&](bool r) { ok = r; });
    settle(s);
    return ok;
  }
  struct Opened {
    SavedGameStatus status = SavedGameStatus::IoError;
    SavedGameInfo info;
  };
  static Opened open(OnlineGamesService& s, const std::string& name) {
    Opened o;
    s.savedGames()->open(name, [&](SavedGameStatus st, SavedGameInfo info) {
      o.status = st;
      o.info = std::move(info);
    });
    settle(s);
    return o;
  }
  static SavedGameStatus commit(OnlineGamesService& s, const SavedGameInfo& game, std::vector<std::uint8_t> bytes,
                                std::int64_t playedMs) {
    SavedGameStatus status = SavedGameStatus::IoError;
    s.savedGames()->commit(game, std::move(bytes), std::chrono::milliseconds(playedMs), "saved",
                           [&](SavedGameStatus st) { status = st; });
    settle(s);
    return status;
  }
  static std::pair<SavedGameStatus, std::vector<std::uint8_t>> read(OnlineGamesService& s, const SavedGameInfo& game) {
    std::pair<SavedGameStatus, std::vector<std::uint8_t>> out{SavedGameStatus::IoError, {}};
    s.savedGames()->read(game, [&](SavedGameStatus st, std::vector<std::uint8_t> b) { out = {st, std::move(b)}; });
    settle(s);
    return out;
  }
};

}  // namespace testsupport
