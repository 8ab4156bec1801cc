// Game objects (a transform tree with active flags) and the components that give
// them behaviour through the hooks the world calls.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/StdBit.h"

namespace eng {

class World;
class GameObject;
class Collider;
struct Task;

// One named operation a component offers to buttons, animation events and scripts.
using Operation = std::function<void(std::string_view arg)>;

class Component : public Entity {
 public:
  ~Component() override;
  [[nodiscard]] GameObject* gameObject() const noexcept { return owner_; }
  [[nodiscard]] World& world() const;
  [[nodiscard]] bool enabled() const noexcept { return enabled_; }
  void setEnabled(bool on);
  // Active object and enabled component: the hooks run.
  [[nodiscard]] bool isActiveAndEnabled() const noexcept;

  // Hooks, called by the world. Hooks of inactive objects do not run.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  virtual void onApplicationPause(bool paused) { (void)paused; }
  virtual void onDisable() {}
  virtual void onDestroy() {}

  // Operations by name, the way scene controls call them.
  void bindOp(std::string name, Operation op);
  bool invoke(std::string_view op, std::string_view arg = {});
  [[nodiscard]] bool hasOp(std::string_view op) const;
  [[nodiscard]] std::vector<std::string> opNames() const;

  // Timed sequences: belong to this component, resume between frames, and are
  // destroyed when the object is deactivated or destroyed.
  void startCoroutine(Task task, std::string_view debugName);
  void stopAllCoroutines();
  // "run fn in delay seconds", the same machinery as a sequence.
  void invokeAfter(float delay, std::function<void()> fn, std::string_view debugName);
  [[nodiscard]] int runningCoroutines() const noexcept { return coroutines_; }

 private:
  friend class GameObject;
  friend class World;
  friend class Scheduler;
  GameObject* owner_ = nullptr;
  // Where the world's scans meet this component: its object's creation number, then
  // its place on the object. The start queue and the per-phase lists keep this order.
  uint64_t order_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool queuedStart_ = false;    // waits in the world's start queue
  bool collider_ = false;       // a Collider, kept in the world's list of live ones
  uint8_t phases_ = 0;          // the phases it joined, one bit each
  uint8_t running_ = 0;         // the phases whose lists of running components hold it
  int coroutines_ = 0;
  std::vector<std::pair<std::string, Operation>> ops_;
};

class GameObject final : public Entity {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag;

  // --- transform ---
  Vec3 localPosition;
  float localRotationZ = 0;  // degrees
  Vec3 localScale{1, 1, 1};

  [[nodiscard]] GameObject* parent() const noexcept { return parent_; }
  [[nodiscard]] const std::vector<GameObject*>& children() const noexcept { return children_; }
  [[nodiscard]] GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  void setParent(GameObject* p, bool worldPositionStays = true);
  [[nodiscard]] Vec3 worldPosition() const;
  void setWorldPosition(Vec3 p);
  [[nodiscard]] float worldRotationZ() const;
  void setWorldRotationZ(float deg);
  [[nodiscard]] Vec2 worldScale() const;
  // The world direction of the local up axis.
  [[nodiscard]] Vec3 up() const;
  [[nodiscard]] Vec3 transformPoint(Vec3 local) const;
  [[nodiscard]] Vec3 inverseTransformPoint(Vec3 world) const;

  // --- active flags ---
  [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
  void setActive(bool on);
  [[nodiscard]] bool destroyed() const noexcept { return destroyed_; }

  // --- components ---
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // only a component that has an update or a fixed-step hook of its own joins the
    // world's list of that phase
    constexpr unsigned phases =
        (std::is_same_v<decltype(&T::update), void (Component::*)()> ? 0u : kUpdatePhase) |
        (std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()> ? 0u : kFixedPhase);
    attach(std::move(c), phases);
    return raw;
  }
  template <class T>
  [[nodiscard]] T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept { return components_; }

  // A descendant by name or by path "a/b" below this object.
  [[nodiscard]] GameObject* find(std::string_view path) const;
  [[nodiscard]] World& world() const noexcept { return world_; }
  [[nodiscard]] int sceneId() const noexcept { return sceneId_; }

 private:
  friend class World;
  static constexpr unsigned kUpdatePhase = 1, kFixedPhase = 2;
  void attach(std::unique_ptr<Component> c, unsigned phases);
  void refreshHierarchyActive(bool parentActive);
  // One level of the tree: a point of this object's space in its parent's, and back.
  [[nodiscard]] Vec3 toParent(Vec3 local) const;
  [[nodiscard]] Vec3 fromParent(Vec3 inParent) const;
  // The way back down from the root, for an object two or more levels deep.
  [[nodiscard]] Vec3 inverseThroughParents(Vec3 world) const;
  [[nodiscard]] Vec2 scaleThroughParents() const;

  World& world_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  int sceneId_ = 0;
  uint64_t serial_ = 0;  // creation number in its world, from 1
  // The cosine and sine of the last angle each transform was asked about: a
  // spinning or flying object keeps its angle for many questions a frame, and most
  // objects never turn at all (the cosine and sine of 0 need no work).
  // The angle is kept by its bits: the same bits give the same cosine and sine, so
  // -0 and +0 are told apart and a NaN asked again reads what it gave the first time.
  struct Turn {
    uint32_t bits = 0;  // +0
    float cos = 1, sin = 0;
    void at(float r) noexcept {
      if (std::bit_cast<uint32_t>(r) != bits) turn(r);
    }
    void turn(float r) noexcept;
  };
  mutable Turn toWorld_, fromWorld_, up_;
};

// Asked for every collider of every physics step and every component of every phase:
// kept inline.
inline bool Component::isActiveAndEnabled() const noexcept {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->destroyed();
}

// A flying object asks these several times a fixed step: kept inline too, with the
// levels walked in a loop. The operations and their order are those of one level
// after another, so a point comes out to the same bits however deep it sits.
inline Vec3 GameObject::toParent(Vec3 l) const {
  toWorld_.at(localRotationZ * kDeg2Rad);
  const float c = toWorld_.cos, s = toWorld_.sin;
  const float sx = l.x * localScale.x, sy = l.y * localScale.y;
  return {localPosition.x + c * sx - s * sy, localPosition.y + s * sx + c * sy, localPosition.z + l.z};
}
inline Vec3 GameObject::fromParent(Vec3 inParent) const {
  const float dx = inParent.x - localPosition.x, dy = inParent.y - localPosition.y;
  fromWorld_.at(-localRotationZ * kDeg2Rad);
  const float c = fromWorld_.cos, s = fromWorld_.sin;
  const float rx = c * dx - s * dy, ry = s * dx + c * dy;
  return {localScale.x != 0 ? rx / localScale.x : 0, localScale.y != 0 ? ry / localScale.y : 0,
          inParent.z - localPosition.z};
}
inline Vec3 GameObject::transformPoint(Vec3 l) const {
  for (const GameObject* g = this; g; g = g->parent_) l = g->toParent(l);
  return l;
}
inline Vec3 GameObject::inverseTransformPoint(Vec3 w) const {
  if (!parent_) return fromParent(w);
  if (!parent_->parent_) return fromParent(parent_->fromParent(w));
  return inverseThroughParents(w);
}
// Each level's scale times the product of those above it, the root's first.
inline Vec2 GameObject::worldScale() const {
  if (!parent_) return {localScale.x, localScale.y};
  const GameObject* p = parent_;
  if (!p->parent_) return {localScale.x * p->localScale.x, localScale.y * p->localScale.y};
  const GameObject* g = p->parent_;
  if (!g->parent_) {
    const Vec2 above{p->localScale.x * g->localScale.x, p->localScale.y * g->localScale.y};
    return {localScale.x * above.x, localScale.y * above.y};
  }
  return scaleThroughParents();
}
inline Vec3 GameObject::worldPosition() const {
  return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}
inline void GameObject::setWorldPosition(Vec3 p) {
  localPosition = parent_ ? parent_->inverseTransformPoint(p) : p;
}
inline float GameObject::worldRotationZ() const {
  return parent_ ? parent_->worldRotationZ() + localRotationZ : localRotationZ;
}
inline Vec3 GameObject::up() const {
  up_.at(worldRotationZ() * kDeg2Rad);
  return {-up_.sin, up_.cos, 0};
}

}  // namespace eng
