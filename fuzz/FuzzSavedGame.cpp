// Fuzz target for the saved-game file container and the file names of saved games:
// any bytes must decode to a whole game or to nothing, never a crash; a game decoded
// must encode back to the very same bytes. Any bytes as a player id give a name of
// plain characters ending in ".dat", or none, and never one a sync tool's copy of
// another game could be taken for.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/SavedGames.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto game = plat::decodeSavedGameFile(bytes)) {
    check(game->playedTime.count() >= 0);
    check(game->description.size() <= plat::SavedGames::kMaxDescriptionBytes);
    check(game->bytes.size() <= plat::SavedGames::kMaxBytes);
    const std::string again = plat::encodeSavedGameFile(*game);
    check(again.size() == size && std::equal(again.begin(), again.end(), reinterpret_cast<const char*>(data)));
  }
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (auto file = plat::savedGameFileName(name)) {
    check(!name.empty() && name.size() <= plat::kMaxSavedGameNameBytes);
    check(file->ends_with(".dat"));
    for (char c : file->substr(0, file->size() - 4))
      check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '%');
    check(!plat::isConflictCopy(*file, *file));
  } else {
    check(name.empty() || name.size() > plat::kMaxSavedGameNameBytes);
  }
  return 0;
}
