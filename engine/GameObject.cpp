// Objects, transforms, active flags and component bookkeeping.
#include "engine/GameObject.h"

#include <cassert>

#include <algorithm>
#include <cmath>

#include "engine/Coroutine.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace eng {

// --- Component ---

Component::~Component() = default;

World& Component::world() const { return owner_->world(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before attach sets the owner there is no world to tell, so only the flag is recorded.
  if (owner_) owner_->world().componentEnabledChanged(this);
}

void Component::bindOp(std::string name, Operation op) {
  assert(!name.empty() && op && "an operation without a name or a body");
  for (auto& [n, o] : ops_)
    if (n == name) {
      o = std::move(op);
      return;
    }
  ops_.emplace_back(std::move(name), std::move(op));
}

bool Component::invoke(std::string_view op, std::string_view arg) {
  for (auto& [n, o] : ops_)
    if (n == op) {
      // copy: the operation may rebind itself
      Operation fn = o;
      fn(arg);
      // Leave the loop straight after the call: the operation may have bound further names, which
      // can reallocate ops_ and invalidate the iterators.
      return true;
    }
  return false;
}

bool Component::hasOp(std::string_view op) const {
  return std::any_of(ops_.begin(), ops_.end(), [&](auto& p) { return p.first == op; });
}

std::vector<std::string> Component::opNames() const {
  std::vector<std::string> out;
  for (auto& p : ops_) out.push_back(p.first);
  return out;
}

// On an inactive object the task is dropped without a word to the caller. Only the object's state
// is asked, so a disabled component can still start a sequence.
void Component::startCoroutine(Task task, std::string_view debugName) {
  // Like the engines it models, a sequence cannot start on an inactive object.
  if (!owner_ || !owner_->activeInHierarchy()) return;
  world().scheduler().start(this, std::move(task), std::string(debugName));
}

void Component::stopAllCoroutines() { world().scheduler().killOwner(this); }

namespace {
// Both parameters are taken by value so that they live in the coroutine frame; a reference would
// dangle once the caller returns during the wait.
Task delayedCall(float delay, std::function<void()> fn) {
  co_await seconds(delay);
  fn();
}
}  // namespace

void Component::invokeAfter(float delay, std::function<void()> fn, std::string_view debugName) {
  startCoroutine(delayedCall(delay, std::move(fn)), debugName);
}

// --- GameObject ---

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world) {}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c, unsigned phases) {
  c->owner_ = this;
  // The creation number fills the high bits and the index the low 20, so sorting by this key goes
  // by object first, then by place. The third component of object 3 gets (3 << 20) | 2 = 3145730.
  // The size must be read before the push below, while it still equals the new index.
  c->order_ = (serial_ << 20) | static_cast<uint64_t>(components_.size());
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_.pendingLifecycle_.push_back(raw);
  if (auto* col = dynamic_cast<Collider*>(raw)) {
    raw->collider_ = true;
    col->seq_ = world_.nextColliderSeq_++;
    world_.syncCollider(col);
  }
  if (phases & kUpdatePhase) world_.joinPhase(World::Phase::Update, raw);
  if (phases & kFixedPhase) world_.joinPhase(World::Phase::Fixed, raw);
}

void GameObject::setParent(GameObject* p, bool worldPositionStays) {
  assert((!p || &p->world() == &world_) && "an object put under a parent of another world");
  if (p == parent_ || p == this) return;
#ifndef NDEBUG
  // a transform tree has no loops: an object is never put under its own child
  for (const GameObject* q = p; q; q = q->parent_) assert(q != this && "an object put under its own descendant");
#endif
  const Vec3 wp = worldPosition();
  const float wr = worldRotationZ();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
    sceneId_ = p->sceneId_;
  }
  if (worldPositionStays) {
    setWorldPosition(wp);
    setWorldRotationZ(wr);
  }
  const bool before = activeInHierarchy_;
  refreshHierarchyActive(p ? p->activeInHierarchy_ : true);
  if (before != activeInHierarchy_) world_.activationChanged(this, activeInHierarchy_);
}

void GameObject::Turn::turn(float r) noexcept {
  bits = std::bit_cast<uint32_t>(r);
  cos = std::cos(r);
  sin = std::sin(r);
}

Vec3 GameObject::inverseThroughParents(Vec3 w) const {
  // the levels from the root down: a tree of a few levels keeps them on the stack
  constexpr size_t kNear = 16;
  const GameObject* near[kNear];
  size_t n = 0;
  const GameObject* g = this;
  for (; g && n < kNear; g = g->parent_) near[n++] = g;
  if (g) w = g->inverseTransformPoint(w);
  while (n > 0) w = near[--n]->fromParent(w);
  return w;
}

void GameObject::setWorldRotationZ(float deg) {
  localRotationZ = parent_ ? deg - parent_->worldRotationZ() : deg;
}

Vec2 GameObject::scaleThroughParents() const {
  Vec2 s{localScale.x, localScale.y};
  if (parent_) {
    const Vec2 ps = parent_->worldScale();
    s.x *= ps.x;
    s.y *= ps.y;
  }
  return s;
}

void GameObject::setActive(bool on) {
  if (destroyed_ || activeSelf_ == on) return;
  activeSelf_ = on;
  const bool before = activeInHierarchy_;
  refreshHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
  // Under an inactive parent only activeSelf_ changes, so nothing is reported.
  if (before != activeInHierarchy_) world_.activationChanged(this, activeInHierarchy_);
}

void GameObject::refreshHierarchyActive(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive && !destroyed_;
  for (auto* c : children_) c->refreshHierarchyActive(activeInHierarchy_);
}

// A path is matched from the direct children down, and a same-named sibling is tried when the
// first lacks the rest. A plain name prefers a direct child, then searches deeper, depth first.
GameObject* GameObject::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (auto* c : children_) {
    if (c->destroyed_) continue;
    if (c->name == head) {
      if (slash == std::string_view::npos) return c;
      if (auto* r = c->find(path.substr(slash + 1))) return r;
    }
  }
  if (slash == std::string_view::npos)
    for (auto* c : children_)
      if (!c->destroyed_)
        if (auto* r = c->find(path)) return r;
  return nullptr;
}

}  // namespace eng
