// The registry behind weak links.
#include "engine/Handle.h"

#include <cassert>

namespace eng {

HandleRegistry::Id HandleRegistry::add(Entity* e) {
  assert(e && "a handle made for nothing");
  if (!free_.empty()) {
    const uint32_t slot = free_.back();
    free_.pop_back();
    ptrs_[slot] = e;
    return {slot, gens_[slot]};
  }
  ptrs_.push_back(e);
  gens_.push_back(1);
  return {static_cast<uint32_t>(ptrs_.size() - 1), 1};
}

void HandleRegistry::remove(Id id) {
  // only an entity retires its own id, once
  assert(id.slot < ptrs_.size() && gens_[id.slot] == id.gen && "a handle is retired twice or was never made");
  if (id.slot >= ptrs_.size() || gens_[id.slot] != id.gen) return;
  ptrs_[id.slot] = nullptr;
  ++gens_[id.slot];
  free_.push_back(id.slot);
}

}  // namespace eng
