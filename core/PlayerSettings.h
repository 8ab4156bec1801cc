// The player's own choices that are no part of the record: kept in the store beside it,
// so that a cloud copy or an import of the record leaves them as they are.
#pragma once

#include "engine/KeyValueStore.h"

namespace settings {

// Whether the rebirth button asks first (what it costs, what it pays, where it returns):
// on unless the player turned it off.
[[nodiscard]] bool askBeforeRebirth(const eng::KeyValueStore& store);
void setAskBeforeRebirth(eng::KeyValueStore& store, bool ask);

}  // namespace settings
