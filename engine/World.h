// The engine instance: every object, the scenes and their background loading, the
// frame and fixed steps, trigger contacts, input, timed sequences and the camera.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/Probes.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

namespace eng {

class Button;
class Collider;

// One input a world was handed, for a recorder of play. The input entry points
// report themselves; a front end or a script that acts on a named button, an
// operation or a switch reports it with World::noteInput.
struct InputEvent {
  enum class Kind : uint8_t {
    PointerDown, PointerMove, PointerUp, Scroll, Back, Pause, Resume,
    Press, Release, Click,  // name: the button
    Call,                   // name: the operation, value: its argument
    Set,                    // name: "reader.field", value: the text written
    Service,                // name: the switch, value: its setting
    Save,
  };
  InputEvent() = default;
  InputEvent(Kind k, Vec2 p = {}, float a = 0, std::string n = {}, std::string v = {})
      : kind(k), point(p), amount(a), name(std::move(n)), value(std::move(v)) {}
  Kind kind = Kind::Back;
  Vec2 point{};
  float amount = 0;  // what a scroll moves
  std::string name;
  std::string value;
};

// A finger on a touch screen, or a mouse.
enum class Pointer : uint8_t { Touch, Mouse };
// The service switch that carries the pointer in recordings and scripts
// (`service pointer mouse`), and its two settings.
inline constexpr std::string_view kPointerSwitch = "pointer";
[[nodiscard]] constexpr std::string_view pointerSetting(Pointer p) noexcept {
  return p == Pointer::Mouse ? "mouse" : "touch";
}

// A template: a function that builds an object (inactive when the template is
// meant to make inactive clones) under `parent`.
struct Prefab {
  std::string name;
  std::function<GameObject*(World&, GameObject* parent)> build;
  [[nodiscard]] explicit operator bool() const { return static_cast<bool>(build); }
};

// A background scene load; progress holds at 0.9 until activation is allowed.
struct AsyncOperation {
  std::string sceneName;
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
};

using SceneBuilder = std::function<void(World&)>;

// One running game's engine: its objects and scenes, and everything that used to be
// process-wide in such engines (tweens, the random stream, the clock, the scheduler
// of timed sequences, the queue of posted work, the registry of named readers and
// the game's own per-run slots). Several worlds can live in one process; the one a
// host is running is the current world.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  // The world that objects are created in and that sequences resume in: the one made
  // last, or the one a Scope has made current.
  static World& current();
  [[nodiscard]] static World* currentOrNull() noexcept;

  // Makes a world current for the scope's lifetime, then puts back the one before.
  class Scope {
   public:
    explicit Scope(World& w) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // --- what this world owns ---
  TweenManager& tweens() noexcept { return tweens_; }
  Random& random() noexcept { return random_; }
  // A second stream for what only the picture needs (where a floating number lands,
  // the pitch of a sound): drawing from it never moves the game's own stream.
  Random& presentationRandom() noexcept { return presentation_; }
  [[nodiscard]] const Clock& clock() const noexcept { return clock_; }
  // Work handed to this world's frame thread; services post their completions here.
  MainThreadQueue& posted() noexcept { return posted_; }
  Probes& probes() noexcept { return probes_; }
  // A value of type T that belongs to this world (made on first use, destroyed with
  // the world): the game keeps its per-run links and services here.
  template <class T>
  T& slot() {
    for (auto& s : slots_)
      if (s.tag == slotTag<T>()) return *static_cast<T*>(s.value.get());
    auto v = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    T* raw = static_cast<T*>(v.get());
    slots_.push_back({slotTag<T>(), std::move(v)});
    return *raw;
  }
  // The slot of type T when the game has made it, else null (a reader such as the
  // window makes none).
  template <class T>
  [[nodiscard]] const T* findSlot() const {
    for (auto& s : slots_)
      if (s.tag == slotTag<T>()) return static_cast<const T*>(s.value.get());
    return nullptr;
  }

  // --- objects ---
  GameObject* createObject(std::string name, GameObject* parent = nullptr);
  GameObject* instantiate(const Prefab& prefab, Vec3 worldPos, float worldRotZ, GameObject* parent = nullptr);
  GameObject* instantiate(const Prefab& prefab, GameObject* parent = nullptr);
  // The object reads as destroyed (its links empty) at once; memory goes at frame end.
  void destroy(GameObject* obj);
  void dontDestroyOnLoad(GameObject* obj);
  // The first live object of that name, or path "a/b/c"; active ones only unless
  // `includeInactive`.
  [[nodiscard]] GameObject* find(std::string_view path, bool includeInactive = false) const;
  [[nodiscard]] std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = false) const;
  // How many objects this world has made: unchanged, no object has been added since.
  [[nodiscard]] uint64_t objectsCreated() const noexcept { return nextSerial_ - 1; }
  template <class T>
  [[nodiscard]] T* findComponent(bool includeInactive = false) const {
    for (auto* o : objects_)
      if (!o->destroyed() && (includeInactive || o->activeInHierarchy()))
        if (auto* c = o->getComponent<T>()) return c;
    return nullptr;
  }
  [[nodiscard]] const std::vector<GameObject*>& objects() const noexcept { return objects_; }
  [[nodiscard]] std::vector<GameObject*> roots() const;

  // --- scenes ---
  void registerScene(std::string name, SceneBuilder builder);
  [[nodiscard]] bool hasScene(std::string_view name) const;
  // The names of the scenes registered, in name order.
  [[nodiscard]] std::vector<std::string> sceneNames() const;
  // Replaces the current scene at once (the first scene of a run, tests).
  void loadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
  [[nodiscard]] const std::string& sceneName() const noexcept { return sceneName_; }
  [[nodiscard]] int sceneId() const noexcept { return sceneId_; }
  [[nodiscard]] int scenesLoaded() const noexcept { return scenesLoaded_; }

  // --- frame loop ---
  // One frame of `dt` seconds: posted work, starts, fixed steps with contacts,
  // updates, sequences, tweens, scene activation, clean-up.
  void tick(float dt);
  [[nodiscard]] float deltaTime() const noexcept { return inFixed_ ? fixedDeltaTime : deltaTime_; }
  float fixedDeltaTime = 0.02f;
  [[nodiscard]] double time() const noexcept { return time_; }
  [[nodiscard]] uint64_t frameCount() const noexcept { return frame_; }
  Scheduler& scheduler() noexcept { return scheduler_; }

  // --- input (set by the front end or the script before a tick) ---
  void pressBack() {
    if (inputTap_) noteInput({InputEvent::Kind::Back});
    backDown_ = true;
  }
  [[nodiscard]] bool backKeyDown() const noexcept { return backDown_; }
  // What the player points with; texts that ask for a tap read it. A world starts
  // with a finger until its front end tells it otherwise (chosen() is then true).
  // The front end writes the change down for a recording as the service switch
  // "pointer" (kPointerSwitch), so that a replay sets the same one.
  [[nodiscard]] Pointer pointer() const noexcept { return pointer_; }
  [[nodiscard]] bool pointerChosen() const noexcept { return pointerChosen_; }
  void setPointer(Pointer p) noexcept {
    pointer_ = p;
    pointerChosen_ = true;
  }
  // The least width and height, in canvas units, of the area a control takes a touch
  // in while the pointer is a finger: 48 CSS px, half an inch of a page that counts 96
  // to the inch (screenDpi counts canvas units to that inch). A mouse points finely
  // and gets none: it hits the pictures' own rectangles.
  [[nodiscard]] float touchTargetSize() const noexcept;
  void pointerDown(Vec2 canvasPoint);
  void pointerMove(Vec2 canvasPoint);
  void pointerUp(Vec2 canvasPoint);
  void scroll(Vec2 canvasPoint, float dy);
  // The topmost active, hit-testable UI object under the point. With a finger, a
  // point beside a small button's picture but inside its touch area
  // (Button::touchBox) is that button's, unless it lies on another button's own
  // rectangle or on something drawn over the button; where touch areas overlap the
  // button nearest to the point wins.
  [[nodiscard]] GameObject* uiHit(Vec2 canvasPoint) const;
  void setPaused(bool paused);
  [[nodiscard]] bool paused() const noexcept { return paused_; }
  // Who hears every input (a recorder); empty for nobody.
  void setInputTap(std::function<void(const InputEvent&)> tap) { inputTap_ = std::move(tap); }
  void noteInput(const InputEvent& e) const {
    if (inputTap_) inputTap_(e);
  }

  Camera camera;
  float screenDpi = 160;
  bool multiTouchEnabled = false;

  // Internal: lifecycle of one object's subtree when its active state changes.
  void activationChanged(GameObject* obj, bool nowActive);
  void componentEnabledChanged(Component* c);

 private:
  friend class GameObject;
  // The hooks that run every frame or every fixed step, each called only on the
  // components that have one of their own.
  enum class Phase { Update, Fixed };
  void joinPhase(Phase phase, Component* c);
  void runPhase(Phase phase);
  static bool laterInScan(const Component* a, const Component* b) noexcept;
  void queueStart(Component* c);
  void unqueueStart(Component* c);
  void flushLifecycle();
  void runStarts();
  void fixedStep();
  void contacts();
  void syncCollider(Collider* c);
  // Puts a component in or out of the lists that follow its state (live colliders,
  // running components of each phase); called wherever that state may have changed.
  void syncLive(Component* c);
  void activatePending();
  void purge();
  void destroyRecursive(GameObject* obj);
  void wake(Component* c);

  template <class T>
  static const void* slotTag() noexcept {
    static const char tag = 0;
    return &tag;
  }
  // Destroyed after the objects (the destructor deletes those first), so that their
  // last hooks still find the tweens, the stream and the slots.
  struct Slot {
    const void* tag;
    std::shared_ptr<void> value;
  };
  std::vector<Slot> slots_;
  TweenManager tweens_;
  Random random_{1};
  Random presentation_{2};
  Clock clock_;
  MainThreadQueue posted_;
  Probes probes_;
  std::vector<GameObject*> objects_;  // creation order; owned
  uint64_t nextSerial_ = 1;
  std::vector<GameObject*> dead_;
  // Components whose start may be due, a heap by scan order (the smallest on top).
  // While the starts run, one that becomes due at or before the one starting waits
  // in startLater_ for the next round, as a scan that has passed it would.
  std::vector<Component*> startQueue_;
  std::vector<Component*> startLater_;
  uint64_t startCursor_ = 0;
  bool starting_ = false;
  // Components that join a phase while it runs wait in phaseLater_ (they have not
  // started, so they would not run this time anyway); a component's own bits say
  // which phases it joined.
  std::vector<std::pair<Phase, Component*>> phaseLater_;
  // Per phase, the members that run (started, enabled, on an active object), in scan
  // order: a pass visits these, not the pooled inactive ones. `runningEdits_` counts
  // the changes, so that a pass knows when to find its place again. A dying
  // component leaves them when it dies.
  std::vector<Component*> running_[2];
  uint64_t runningEdits_ = 0;
  bool inPhase_ = false;
  std::vector<Component*> pendingLifecycle_;
  // The active and enabled colliders in attach order: a physics step tests only
  // these, not the pooled inactive ones. Kept up to date wherever a collider's
  // object flips its active state, the collider is enabled or disabled, or dies.
  std::vector<Collider*> liveColliders_;
  uint64_t nextColliderSeq_ = 1;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::string sceneName_;
  int sceneId_ = 1;
  int nextSceneId_ = 2;
  int scenesLoaded_ = 0;
  std::shared_ptr<AsyncOperation> loading_;
  Scheduler scheduler_;
  double time_ = 0;
  float deltaTime_ = 1.0f / 60.0f;
  double fixedAccumulator_ = 0;
  bool inFixed_ = false;
  uint64_t frame_ = 0;
  bool backDown_ = false;
  Pointer pointer_ = Pointer::Touch;
  bool pointerChosen_ = false;
  bool paused_ = false;
  bool ticking_ = false;
  int building_ = 0;
  // The pairs that overlapped at the last fixed step, by full handles, sorted.
  std::vector<std::pair<uint64_t, uint64_t>> overlaps_;
  Ref<Button> pressedButton_;
  Ref<GameObject> dragTarget_;
  Vec2 pointerStart_;
  Vec2 pointerLast_;
  bool dragging_ = false;
  bool pointerIsDown_ = false;
  std::function<void(const InputEvent&)> inputTap_;
};

}  // namespace eng

namespace eng {
// Resume once a held-back scene load may activate and has activated: every frame
// the sequence allows activation as soon as the progress has reached 0.9.
WaitAwaiter activateWhenReady(std::shared_ptr<AsyncOperation> op);
}  // namespace eng
