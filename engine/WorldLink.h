// A weak link that belongs to the running world: each world keeps its own, so a
// "the one live X" link of the game (its manager) is per game, not per process,
// and two games in one process never see each other's.
#pragma once
#include "engine/Handle.h"
#include "engine/World.h"

namespace eng {

template <class T>
class WorldLink {
 public:
  [[nodiscard]] T* get() const noexcept {
    World* w = World::currentOrNull();
    return w ? w->slot<Holder>().ref.get() : nullptr;
  }
  // The link of the given world, whichever runs.
  [[nodiscard]] T* of(World& w) const noexcept { return w.slot<Holder>().ref.get(); }
  void set(World& w, T* p) { w.slot<Holder>().ref = Ref<T>(p); }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  WorldLink& operator=(T* p) {
    World::current().slot<Holder>().ref = Ref<T>(p);
    return *this;
  }
  void reset() {
    if (World* w = World::currentOrNull()) w->slot<Holder>().ref.reset();
  }

 private:
  struct Holder {
    Ref<T> ref;
  };
};

}  // namespace eng
