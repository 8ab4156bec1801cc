// Fuzz target for the local games service's profile (profile.json): any bytes give a
// player id and display name that pass the service's checks, or a reason the text
// cannot serve, never a crash; what is read writes back to a text that reads back
// the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/LocalGamesFiles.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plat::ProfileText p = plat::readProfile(text);
  if (!p.problem.empty()) {
    check(p.playerId.empty() && p.displayName.empty());
    return 0;
  }
  check(plat::validPlayerId(p.playerId));
  check(p.displayName.empty() || plat::validDisplayName(p.displayName));
  // As the service writes it after sign-in: an unusable name replaced by the default.
  const std::string name = p.displayName.empty() ? std::string(plat::kDefaultDisplayName) : p.displayName;
  const plat::ProfileText back = plat::readProfile(plat::writeProfile(p.playerId, name));
  check(back.problem.empty() && back.playerId == p.playerId && back.displayName == name);
  // The bytes as a display name, the way $USER is taken: accepted only when drawable.
  if (plat::validDisplayName(text)) {
    const plat::ProfileText named = plat::readProfile(plat::writeProfile(p.playerId, text));
    check(named.displayName == text);
  }
  return 0;
}
