// The state of a game as one JSON line (the scripts' `dump`) and its hash: what a
// replay of a recording must reproduce to the bit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/World.h"

namespace host {

// Time, frame, scene, every dump section the game registered (the record, the
// tables, the manager's flags) and every active named object with its text and
// interactable flag. Bytes of a text that are no UTF-8 show as \xNN.
[[nodiscard]] std::string dumpJson(eng::World& world);

// The dump less what is not the game's own behaviour: the player id the local
// games service makes from the machine's random device on a fresh data folder and
// the display name it takes from $USER become fixed texts.
[[nodiscard]] std::string comparableDump(const std::string& dump);

[[nodiscard]] uint64_t fnv1a64(std::string_view bytes) noexcept;

// fnv1a64 of the comparable dump: "the state hash".
[[nodiscard]] uint64_t stateHash(eng::World& world);

// "0x" and sixteen hex digits.
[[nodiscard]] std::string hashText(uint64_t hash);

}  // namespace host
