// The player's choices in the store.
#include "core/PlayerSettings.h"

namespace settings {
namespace {
constexpr const char* kAskBeforeRebirth = "askRebirth";
}  // namespace

bool askBeforeRebirth(const eng::KeyValueStore& store) {
  // anything but the "0" this game writes keeps the question: a stray value errs on asking
  return store.getString(kAskBeforeRebirth).value_or("1") != "0";
}

void setAskBeforeRebirth(eng::KeyValueStore& store, bool ask) {
  store.setString(kAskBeforeRebirth, ask ? "1" : "0");
  store.flush();
}

}  // namespace settings
