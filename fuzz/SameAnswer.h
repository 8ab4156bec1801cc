// Whether two answers of the games service, the store or the browser say the same:
// every field an answer's JSON holds, to the bit.
#pragma once
#include "host/RecordingFile.h"

namespace fuzz {

inline bool sameAnswer(const host::rec::Item& a, const host::rec::Item& b) {
  if (a.kind != b.kind || a.ok != b.ok || a.status != b.status || a.text != b.text || a.text2 != b.text2 ||
      a.number != b.number || a.bytes != b.bytes || a.entries.size() != b.entries.size())
    return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const plat::LeaderboardEntry &x = a.entries[i], &y = b.entries[i];
    if (x.rank != y.rank || x.playerId != y.playerId || x.displayName != y.displayName || x.score != y.score ||
        x.unixTime != y.unixTime)
      return false;
  }
  return true;
}

}  // namespace fuzz
