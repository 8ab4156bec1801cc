// Weak links: a slot and a generation, re-resolved on every use, so a link to a
// destroyed object or component reads as empty. Generations only grow.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Entity;

class HandleRegistry {
 public:
  struct Id {
    uint32_t slot = UINT32_MAX;
    uint32_t gen = 0;
  };
  Id add(Entity* e);
  void remove(Id id);
  [[nodiscard]] Entity* resolve(Id id) const noexcept {
    if (id.slot >= ptrs_.size() || gens_[id.slot] != id.gen) return nullptr;
    return ptrs_[id.slot];
  }
  [[nodiscard]] size_t live() const noexcept { return ptrs_.size() - free_.size(); }

 private:
  std::vector<Entity*> ptrs_;
  std::vector<uint32_t> gens_;
  std::vector<uint32_t> free_;
};

// Every link is resolved through it, many times a frame: kept inline. Never
// destroyed: links held by other statics may still be read at exit.
inline HandleRegistry& handles() {
  static HandleRegistry* const r = new HandleRegistry;
  return *r;
}

// Anything a Ref can point to: game objects and components.
class Entity {
 public:
  Entity() : id_(handles().add(this)) {}
  virtual ~Entity() { retire(); }
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  [[nodiscard]] HandleRegistry::Id handleId() const noexcept { return id_; }
  // Every Ref to this entity reads as empty from now on.
  void retire() {
    if (id_.slot != UINT32_MAX) handles().remove(id_);
    id_.slot = UINT32_MAX;
  }
  [[nodiscard]] bool retired() const noexcept { return id_.slot == UINT32_MAX; }

 private:
  HandleRegistry::Id id_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p && !p->retired()) id_ = p->handleId();
  }
  [[nodiscard]] T* get() const noexcept { return static_cast<T*>(handles().resolve(id_)); }
  // The target as an entity; usable where T is only declared.
  [[nodiscard]] Entity* entity() const noexcept { return handles().resolve(id_); }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return get() != nullptr; }
  void reset() { id_ = {}; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  HandleRegistry::Id id_;
};

}  // namespace eng
