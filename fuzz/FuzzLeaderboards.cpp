// Fuzz target for the local leaderboards (leaderboards.json): any bytes give boards
// within every bound, with ids and names that pass the service's checks, or a reason
// the text cannot serve, never a crash; what is read writes back to a text that reads
// back to the very same boards with nothing passed over.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/LocalGamesFiles.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plat::LeaderboardsText t = plat::readLeaderboards(text);
  if (!t.problem.empty()) {
    check(t.boards.empty());
    return 0;
  }
  check(t.boards.size() <= plat::kMaxLeaderboards);
  for (const auto& [id, board] : t.boards) {
    check(plat::validLeaderboardId(id));
    check(board.best.size() <= plat::kMaxPlayersPerLeaderboard);
    check(board.history.size() <= plat::kLeaderboardHistoryLimit);
    for (const auto& [player, best] : board.best) {
      check(plat::validPlayerId(player));
      check(plat::validDisplayName(best.displayName));
    }
    for (const auto& report : board.history) check(plat::validPlayerId(report.playerId));
  }
  const plat::LeaderboardsText back = plat::readLeaderboards(plat::writeLeaderboards(t.boards));
  check(back.problem.empty() && back.skipped == 0);
  check(back.boards == t.boards);
  return 0;
}
