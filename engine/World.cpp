// The frame loop, object lifecycle, scenes, contacts and pointer input.
#include "engine/World.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "engine/Physics.h"
#include "engine/Log.h"
#include "engine/Overlaps.h"
#include "engine/Ui.h"
#include "engine/Wiring.h"

namespace eng {
namespace {
World* g_current = nullptr;
}

World::World() { g_current = this; }

World::~World() {
  // the objects' last hooks run in this world, whichever one a host made current
  World* const previous = g_current;
  g_current = this;
  scheduler_.clear();
  tweens_.clear();
  for (auto* o : objects_) {
    for (auto& c : o->components_) c->retire();
    o->retire();
  }
  for (auto* o : objects_) delete o;
  for (auto* o : dead_)
    if (std::find(objects_.begin(), objects_.end(), o) == objects_.end()) delete o;
  g_current = previous == this ? nullptr : previous;
}

World& World::current() {
  assert(g_current && "no world is running");
  return *g_current;
}
World* World::currentOrNull() noexcept { return g_current; }

World::Scope::Scope(World& w) noexcept : previous_(g_current) { g_current = &w; }
World::Scope::~Scope() { g_current = previous_; }

// --- objects ---

GameObject* World::createObject(std::string name, GameObject* parent) {
  assert((!parent || (&parent->world() == this && !parent->destroyed())) &&
         "an object made under a parent of another world or a destroyed one");
  auto* o = new GameObject(*this, std::move(name));
  o->serial_ = nextSerial_++;
  o->sceneId_ = sceneId_;
  objects_.push_back(o);
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->sceneId_ = parent->sceneId_;
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return o;
}

GameObject* World::instantiate(const Prefab& prefab, Vec3 worldPos, float worldRotZ, GameObject* parent) {
  assert((!parent || &parent->world() == this) && "a prefab built under a parent of another world");
  if (!prefab) return nullptr;
  ++building_;
  GameObject* o = prefab.build(*this, parent);
  if (o) {
    o->setWorldPosition(worldPos);
    o->setWorldRotationZ(worldRotZ);
  }
  --building_;
  flushLifecycle();
  return o;
}

GameObject* World::instantiate(const Prefab& prefab, GameObject* parent) {
  assert((!parent || &parent->world() == this) && "a prefab built under a parent of another world");
  if (!prefab) return nullptr;
  ++building_;
  GameObject* o = prefab.build(*this, parent);
  --building_;
  flushLifecycle();
  return o;
}

void World::destroy(GameObject* obj) {
  assert((!obj || &obj->world() == this) && "an object destroyed by a world it is not of");
  if (!obj || obj->destroyed_) return;
  if (obj->parent_) std::erase(obj->parent_->children_, obj);
  obj->parent_ = nullptr;
  destroyRecursive(obj);
}

void World::destroyRecursive(GameObject* obj) {
  const bool wasActive = obj->activeInHierarchy_;
  obj->destroyed_ = true;
  obj->activeInHierarchy_ = false;
  for (auto* ch : obj->children_) {
    ch->parent_ = nullptr;
    destroyRecursive(ch);
  }
  obj->children_.clear();
  for (auto& c : obj->components_) {
    if (wasActive && c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->onDisable();
    }
    if (c->awoken_) c->onDestroy();
    scheduler_.killOwner(c.get());
    tweens_.killTarget(c.get());
    syncLive(c.get());
    std::erase(pendingLifecycle_, c.get());
    unqueueStart(c.get());
    c->retire();
  }
  tweens_.killTarget(obj);
  obj->retire();
  dead_.push_back(obj);
}

void World::dontDestroyOnLoad(GameObject* obj) {
  assert((!obj || (&obj->world() == this && !obj->destroyed())) && "a destroyed object or another world's kept");
  if (!obj) return;
  if (obj->parent_) obj->setParent(nullptr, true);
  std::vector<GameObject*> stack{obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->sceneId_ = 0;
    for (auto* c : o->children_) stack.push_back(c);
  }
}

GameObject* World::find(std::string_view path, bool includeInactive) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (auto* o : objects_) {
    if (o->destroyed_ || o->name != head) continue;
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (slash == std::string_view::npos) return o;
    if (auto* r = o->find(path.substr(slash + 1)))
      if (includeInactive || r->activeInHierarchy_) return r;
  }
  return nullptr;
}

std::vector<GameObject*> World::findAll(std::string_view name, bool includeInactive) const {
  std::vector<GameObject*> out;
  for (auto* o : objects_)
    if (!o->destroyed_ && o->name == name && (includeInactive || o->activeInHierarchy_)) out.push_back(o);
  return out;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto* o : objects_)
    if (!o->destroyed_ && !o->parent_) out.push_back(o);
  return out;
}

// --- lifecycle ---

void World::wake(Component* c) {
  GameObject* o = c->owner_;
  if (!o || o->destroyed_ || !o->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->awake();
  }
  if (c->enabled_ && !c->enabledCalled_ && o->activeInHierarchy_ && !o->destroyed_) {
    c->enabledCalled_ = true;
    c->onEnable();
  }
  if (c->enabledCalled_) queueStart(c);
}

// The heap of the start queue keeps the earliest component in scan order on top.
bool World::laterInScan(const Component* a, const Component* b) noexcept { return a->order_ > b->order_; }

void World::queueStart(Component* c) {
  if (c->started_ || c->queuedStart_) return;
  c->queuedStart_ = true;
  if (starting_ && c->order_ <= startCursor_) {
    startLater_.push_back(c);
    return;
  }
  startQueue_.push_back(c);
  std::push_heap(startQueue_.begin(), startQueue_.end(), laterInScan);
}

void World::unqueueStart(Component* c) {
  if (!c->queuedStart_) return;
  c->queuedStart_ = false;
  std::erase(startLater_, c);
  if (std::erase(startQueue_, c) > 0) std::make_heap(startQueue_.begin(), startQueue_.end(), laterInScan);
}

void World::joinPhase(Phase phase, Component* c) {
  if (inPhase_) {
    phaseLater_.emplace_back(phase, c);
    return;
  }
  c->phases_ |= static_cast<uint8_t>(1u << static_cast<int>(phase));
  syncLive(c);
}

void World::syncLive(Component* c) {
  if (c->collider_) syncCollider(static_cast<Collider*>(c));
  if (!c->phases_) return;
  const GameObject* o = c->owner_;
  const bool runs = c->started_ && c->enabled_ && o && !o->destroyed_ && o->activeInHierarchy_;
  const uint8_t want = runs ? c->phases_ : 0;
  if (want == c->running_) return;
  for (int p = 0; p < 2; ++p) {
    const auto bit = static_cast<uint8_t>(1u << p);
    if ((want & bit) == (c->running_ & bit)) continue;
    auto& list = running_[p];
    const auto at = std::lower_bound(list.begin(), list.end(), c,
                                     [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    if (want & bit) list.insert(at, c);
    else list.erase(at);
    ++runningEdits_;
  }
  c->running_ = want;
}

void World::runPhase(Phase phase) {
  const auto& list = running_[static_cast<int>(phase)];
  inPhase_ = true;
  // Components start, stop and die while the pass runs: after any change to the list
  // the pass goes on from the first one after the component just run, so each one is
  // run when the pass reaches it in scan order if it is running then.
  for (size_t i = 0; i < list.size();) {
    Component* c = list[i];
    assert(c->started_ && c->enabled_ && !c->owner_->destroyed_ && c->owner_->activeInHierarchy_);
    const uint64_t at = c->order_;
    const uint64_t edits = runningEdits_;
    if (phase == Phase::Update)
      c->update();
    else
      c->fixedUpdate();
    if (edits == runningEdits_) ++i;
    else
      i = static_cast<size_t>(
          std::upper_bound(list.begin(), list.end(), at,
                           [](uint64_t order, const Component* x) { return order < x->order_; }) -
          list.begin());
  }
  inPhase_ = false;
  if (phaseLater_.empty()) return;
  std::vector<std::pair<Phase, Component*>> later;
  later.swap(phaseLater_);
  for (auto& [p, c] : later)
    if (!c->owner_->destroyed_) joinPhase(p, c);
}

void World::flushLifecycle() {
  if (building_ > 0) return;
  while (!pendingLifecycle_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingLifecycle_);
    for (auto* c : batch) wake(c);
  }
}

void World::activationChanged(GameObject* obj, bool nowActive) {
  // Children follow their parent; collect the subtree whose state flipped. Most
  // subtrees are an object or two (a projectile, a floating number), so the lists
  // (the walk's stack and the order found) start on the stack; the hooks below may
  // flip other subtrees, each with its own.
  struct Small {
    std::array<GameObject*, 16> inPlace{};
    size_t n = 0;
    std::vector<GameObject*> more;
    void push(GameObject* o) {
      if (n < inPlace.size()) inPlace[n++] = o;
      else more.push_back(o);
    }
    [[nodiscard]] bool empty() const noexcept { return n == 0 && more.empty(); }
    GameObject* pop() {
      if (!more.empty()) {
        GameObject* o = more.back();
        more.pop_back();
        return o;
      }
      return inPlace[--n];
    }
    [[nodiscard]] size_t size() const noexcept { return n + more.size(); }
    // in the order pushed (the first ones in place, the rest after them)
    GameObject* operator[](size_t i) const { return i < inPlace.size() ? inPlace[i] : more[i - inPlace.size()]; }
  };
  Small stack, order;
  stack.push(obj);
  while (!stack.empty()) {
    GameObject* o = stack.pop();
    if (o->activeInHierarchy_ != nowActive) continue;
    order.push(o);
    for (auto& c : o->components_) syncLive(c.get());
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push(*it);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    GameObject* o = order[k];
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (nowActive) {
        if (building_ > 0) continue;
        if (!o->activeInHierarchy_) break;
        wake(c);
      } else {
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->onDisable();
        }
        if (c->coroutines_ > 0) scheduler_.killOwner(c);
      }
    }
  }
}

void World::componentEnabledChanged(Component* c) {
  syncLive(c);
  GameObject* o = c->owner_;
  // enabled again while its object was being built, when onEnable had already run
  if (c->enabled_ && c->enabledCalled_) queueStart(c);
  if (!o || !o->activeInHierarchy_ || building_ > 0) return;
  if (c->enabled_) {
    wake(c);
  } else if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->onDisable();
  }
}

// Starts every component that is due, in the order of a scan over the objects by
// creation and their components by place: one enabled while the starts run is
// started in this round if the scan has not yet reached it, in the next otherwise.
void World::runStarts() {
  flushLifecycle();
  if (!startQueue_.empty()) {
    starting_ = true;
    while (!startQueue_.empty()) {
      std::pop_heap(startQueue_.begin(), startQueue_.end(), laterInScan);
      Component* c = startQueue_.back();
      startQueue_.pop_back();
      c->queuedStart_ = false;
      startCursor_ = c->order_;
      const GameObject* o = c->owner_;
      if (c->started_ || !c->enabled_ || !c->enabledCalled_ || o->destroyed_ || !o->activeInHierarchy_) continue;
      c->started_ = true;
      syncLive(c);
      c->start();
    }
    starting_ = false;
    startCursor_ = 0;
    for (Component* c : startLater_) {
      startQueue_.push_back(c);
      std::push_heap(startQueue_.begin(), startQueue_.end(), laterInScan);
    }
    startLater_.clear();
  }
  flushLifecycle();
}

// --- frame ---

void World::tick(float dt) {
  // a frame never starts inside another (a hook that ticks its own world)
  assert(!ticking_ && "World::tick called from inside a frame");
  // time never runs backwards, nor by an amount that is no number
  assert(std::isfinite(dt) && dt >= 0 && "a frame of a negative or unreal length");
  ticking_ = true;
  deltaTime_ = dt;
  clock_.set(time_, frame_);
  posted_.drain();
  runStarts();

  fixedAccumulator_ += dt;
  const double step = fixedDeltaTime;
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    fixedStep();
  }

  runStarts();
  runPhase(Phase::Update);
  flushLifecycle();

  // Sequences see the clock of the frame they resume in.
  time_ += dt;
  clock_.set(time_, frame_);
  scheduler_.tick(time_, frame_);
  tweens_.tick(dt);
  flushLifecycle();

  activatePending();
  purge();
  backDown_ = false;
  // Between frames the clock names the frame just run, so a sequence started
  // now waits for the next one.
  ++frame_;
  ticking_ = false;
}

void World::fixedStep() {
  inFixed_ = true;
  runPhase(Phase::Fixed);
  contacts();
  inFixed_ = false;
  flushLifecycle();
}

namespace {
WorldShape worldShape(const Collider& c) {
  const GameObject* o = c.gameObject();
  // A collider without an offset sits where its object does: its own turn and scale
  // move the point by nothing (at most a zero's sign, which no overlap test reads),
  // as long as they are finite.
  const bool atObject = c.offset.x == 0 && c.offset.y == 0 && std::isfinite(o->localRotationZ) &&
                        std::isfinite(o->localScale.x) && std::isfinite(o->localScale.y);
  const Vec3 p = atObject ? o->worldPosition() : o->transformPoint({c.offset.x, c.offset.y, 0});
  const Vec2 s = o->worldScale();
  const float ax = std::fabs(s.x), ay = std::fabs(s.y);
  if (c.shape == Collider::Shape::Circle) return {true, p.x, p.y, 0, 0, c.radius * std::max(ax, ay)};
  return {false, p.x, p.y, c.size.x * ax * 0.5f, c.size.y * ay * 0.5f, 0};
}
// Both colliders of a pair by their full handles (slot and generation), lower first:
// a collider that is given the slot of a destroyed one makes a new contact.
std::pair<uint64_t, uint64_t> pairKey(const Collider* a, const Collider* b) {
  const auto full = [](const Collider* c) {
    const HandleRegistry::Id id = c->handleId();
    return (uint64_t{id.slot} << 32) | id.gen;
  };
  uint64_t x = full(a), y = full(b);
  if (x > y) std::swap(x, y);
  return {x, y};
}
}  // namespace

void World::syncCollider(Collider* c) {
  const bool on = c->isActiveAndEnabled();
  if (on == c->live_) return;
  c->live_ = on;
  const auto at = std::lower_bound(liveColliders_.begin(), liveColliders_.end(), c,
                                   [](const Collider* x, const Collider* y) { return x->seq_ < y->seq_; });
  if (on) liveColliders_.insert(at, c);
  else liveColliders_.erase(at);
}

void World::contacts() {
  // the buffers of the last step, kept for their room (no step starts inside another)
  thread_local std::vector<Body> bodies;
  thread_local std::vector<std::pair<uint32_t, uint32_t>> pairs;
  thread_local std::vector<std::pair<uint64_t, uint64_t>> now;
  thread_local std::vector<std::pair<Collider*, Collider*>> entered;
  bodies.clear();
  for (auto* c : liveColliders_) bodies.push_back({c->gameObject(), c->layer, c->mask, worldShape(*c)});
  // the pairs come in attach order: each collider, then those attached after it
  overlappingPairs(bodies, pairs);
  now.clear();
  entered.clear();
  for (const auto& [i, j] : pairs) {
    Collider* a = liveColliders_[i];
    Collider* b = liveColliders_[j];
    const auto k = pairKey(a, b);
    now.push_back(k);
    if (!std::binary_search(overlaps_.begin(), overlaps_.end(), k)) entered.emplace_back(a, b);
  }
  std::sort(now.begin(), now.end());
  overlaps_.swap(now);
  Ref<Collider> ra, rb;
  for (auto& [a, b] : entered) {
    ra = a;
    rb = b;
    auto deliver = [](Collider* self, Collider* other) {
      GameObject* o = self->gameObject();
      for (size_t k = 0; k < o->components().size(); ++k) {
        Component* c = o->components()[k].get();
        if (!c->isActiveAndEnabled() || !other->isActiveAndEnabled() || !self->isActiveAndEnabled()) return;
        c->onTriggerEnter(*other);
      }
    };
    if (ra && rb && a->isActiveAndEnabled() && b->isActiveAndEnabled()) deliver(a, b);
    if (ra && rb && a->isActiveAndEnabled() && b->isActiveAndEnabled()) deliver(b, a);
  }
}

// --- scenes ---

void World::registerScene(std::string name, SceneBuilder builder) {
  assert(!name.empty() && builder && "a scene without a name or a builder");
  builders_[std::move(name)] = std::move(builder);
}

bool World::hasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::vector<std::string> World::sceneNames() const {
  std::vector<std::string> out;
  for (const auto& [name, builder] : builders_) out.push_back(name);
  return out;
}

void World::loadScene(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) return;
  const int old = sceneId_;
  for (auto* o : std::vector<GameObject*>(objects_))
    if (!o->destroyed_ && !o->parent_ && o->sceneId_ == old) destroy(o);
  overlaps_.clear();
  sceneId_ = nextSceneId_++;
  sceneName_ = name;
  ++scenesLoaded_;
  ++building_;
  SceneBuilder builder = it->second;
  builder(*this);
  --building_;
  // a button or an event that names an operation its target lacks is a programming
  // error in the scene: said loudly at once rather than at the first touch
  for (const std::string& problem : checkWiring(*this)) {
    log("wiring: scene " + name + ": " + problem);
    assert(false && "a scene names an operation its target does not offer");
  }
  flushLifecycle();
}

std::shared_ptr<AsyncOperation> World::loadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = name;
  if (!hasScene(name)) {
    op->isDone = true;
    return op;
  }
  loading_ = op;
  return op;
}

void World::activatePending() {
  if (!loading_) return;
  // Loading in the background takes a couple of frames, then waits for activation.
  if (loading_->progress < 0.9f) loading_->progress = std::min(0.9f, loading_->progress + 0.45f);
  if (loading_->progress >= 0.9f && loading_->allowSceneActivation) {
    auto op = loading_;
    loading_.reset();
    loadScene(op->sceneName);
    op->progress = 1;
    op->isDone = true;
  }
}

void World::purge() {
  if (dead_.empty()) return;
  std::vector<GameObject*> dead;
  dead.swap(dead_);
  std::unordered_set<GameObject*> gone(dead.begin(), dead.end());
  std::erase_if(objects_, [&](GameObject* o) { return gone.count(o) > 0; });
#ifndef NDEBUG
  // a dead component left the running lists when it died
  for (const auto& list : running_)
    for (const Component* c : list) assert(!c->owner_->destroyed_);
#endif
  for (auto* o : dead) delete o;
}

// --- input ---

void World::setPaused(bool p) {
  if (inputTap_) noteInput({p ? InputEvent::Kind::Pause : InputEvent::Kind::Resume});
  paused_ = p;
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* o = objects_[i];
    if (o->destroyed_ || !o->activeInHierarchy_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k)
      if (o->components_[k]->isActiveAndEnabled()) o->components_[k]->onApplicationPause(p);
  }
}

namespace {
// Canvas objects in draw order: canvases by sorting order, each depth first.
void drawOrder(GameObject* o, std::vector<GameObject*>& out) {
  if (o->destroyed() || !o->activeSelf()) return;
  out.push_back(o);
  for (auto* c : o->children()) drawOrder(c, out);
}
bool clippedOut(const GameObject* o, Vec2 p) {
  for (const GameObject* a = o->parent(); a; a = a->parent())
    if (a->getComponent<ScrollRect>())
      if (auto* rt = a->getComponent<RectTransform>(); rt && !rt->contains(p)) return true;
  return false;
}
}  // namespace

float World::touchTargetSize() const noexcept {
  if (pointer_ != Pointer::Touch) return 0;
  // 48 CSS px is half of the page's 96 to the inch; a density from a front end that
  // makes no sense grows nothing, and none grows past the canvas's height
  const float least = 0.5f * screenDpi;
  return std::isfinite(least) && least > 0 ? std::min(least, 720.0f) : 0.0f;
}

namespace {
// How far a point lies from a rectangle, squared (0 on it).
float distanceSquared(const RectTransform::Box& b, Vec2 p) {
  const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
  const float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
  return dx * dx + dy * dy;
}
}  // namespace

GameObject* World::uiHit(Vec2 p) const {
  std::vector<Canvas*> canvases;
  for (auto* o : objects_)
    if (!o->destroyed() && o->activeInHierarchy())
      if (auto* c = o->getComponent<Canvas>()) canvases.push_back(c);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<GameObject*> order;
  for (auto* c : canvases) drawOrder(c->gameObject(), order);
  // the topmost target whose own rectangle holds the point
  size_t hitAt = order.size();
  for (size_t i = 0; i < order.size(); ++i) {
    GameObject* o = order[i];
    auto* rt = o->getComponent<RectTransform>();
    if (!rt) continue;
    const auto* img = o->getComponent<Image>();
    const auto* txt = o->getComponent<Text>();
    const auto* btn = o->getComponent<Button>();
    const bool target = btn || (img && img->raycastTarget) || (txt && txt->raycastTarget);
    if (target && rt->contains(p) && !clippedOut(o, p)) hitAt = i;
  }
  GameObject* hit = hitAt < order.size() ? order[hitAt] : nullptr;
  if (touchTargetSize() <= 0) return hit;
  // a touch on a button's own rectangle, or on anything inside a button, is that
  // button's: a neighbour's grown area never takes it
  for (GameObject* o = hit; o; o = o->parent())
    if (auto* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) return hit;
  // else the nearest button drawn over what was hit whose touch area holds the point;
  // of two as near, the one drawn later (on top)
  GameObject* nearest = nullptr;
  float best = 0;
  for (size_t i = hitAt < order.size() ? hitAt + 1 : 0; i < order.size(); ++i) {
    GameObject* o = order[i];
    const auto* b = o->getComponent<Button>();
    const auto* rt = o->getComponent<RectTransform>();
    if (!b || !rt || !b->interactable || !b->isActiveAndEnabled()) continue;
    if (!b->touchBox().contains(p) || clippedOut(o, p)) continue;
    const float d = distanceSquared(rt->canvasBox(), p);
    if (!nearest || d <= best) {
      nearest = o;
      best = d;
    }
  }
  return nearest ? nearest : hit;
}

void World::pointerDown(Vec2 p) {
  if (inputTap_) noteInput({InputEvent::Kind::PointerDown, p});
  pointerIsDown_ = true;
  dragging_ = false;
  pointerStart_ = pointerLast_ = p;
  pressedButton_.reset();
  dragTarget_.reset();
  GameObject* hit = uiHit(p);
  bool buttonFound = false;
  for (GameObject* o = hit; o; o = o->parent()) {
    // The innermost button takes the touch; a disabled one swallows it.
    if (auto* b = o->getComponent<Button>(); !buttonFound && b && b->isActiveAndEnabled()) {
      buttonFound = true;
      if (b->interactable) {
        pressedButton_ = b;
        b->press();
      }
    }
    if (!dragTarget_ && o->getComponent<ScrollRect>()) dragTarget_ = o;
  }
}

void World::pointerMove(Vec2 p) {
  if (inputTap_) noteInput({InputEvent::Kind::PointerMove, p});
  if (!pointerIsDown_) return;
  int threshold = 10;
  if (auto* es = findComponent<EventSystem>()) threshold = es->pixelDragThreshold;
  const float dx = p.x - pointerStart_.x, dy = p.y - pointerStart_.y;
  if (!dragging_ && dx * dx + dy * dy > static_cast<float>(threshold * threshold)) dragging_ = true;
  if (dragging_)
    if (auto* t = dragTarget_.get())
      if (auto* s = t->getComponent<ScrollRect>())
        // a finger moving left pulls a horizontal list on to its later entries
        s->scrollBy(s->horizontal ? pointerLast_.x - p.x : p.y - pointerLast_.y);
  pointerLast_ = p;
}

void World::pointerUp(Vec2 p) {
  if (inputTap_) noteInput({InputEvent::Kind::PointerUp, p});
  if (!pointerIsDown_) return;
  pointerIsDown_ = false;
  if (auto* b = pressedButton_.get()) {
    bool over = false;
    if (!dragging_ || !dragTarget_)
      for (GameObject* o = uiHit(p); o; o = o->parent())
        if (o == b->gameObject()) over = true;
    b->release(over);
  }
  pressedButton_.reset();
  dragTarget_.reset();
  dragging_ = false;
}

void World::scroll(Vec2 p, float dy) {
  if (inputTap_) noteInput({InputEvent::Kind::Scroll, p, dy});
  for (GameObject* o = uiHit(p); o; o = o->parent())
    if (auto* s = o->getComponent<ScrollRect>()) {
      s->scrollBy(dy);
      return;
    }
}

}  // namespace eng

namespace eng {
WaitAwaiter activateWhenReady(std::shared_ptr<AsyncOperation> op) {
  return until([op] {
    if (op->progress >= 0.9f) op->allowSceneActivation = true;
    return op->isDone;
  });
}
}  // namespace eng
