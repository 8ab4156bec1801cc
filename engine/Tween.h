// Tweens: move, rotate, colour and fade over a duration with an easing, a
// completion callback, endless restart loops and kill. A tween dies with its target.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace eng {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
// The easing a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
[[nodiscard]] float applyEase(Ease e, float t) noexcept;

class TweenManager;

// A handle to a tween; empty once the tween has completed or was killed.
class Tween {
 public:
  Tween() = default;
  [[nodiscard]] bool active() const;
  void kill();
  Tween& setEase(Ease e);
  // -1: restart forever; n: play n times in all.
  Tween& setLoops(int loops);
  Tween& onComplete(std::function<void()> fn);
  [[nodiscard]] uint32_t id() const noexcept { return id_; }

 private:
  friend class TweenManager;
  Tween(TweenManager* m, uint32_t id) : manager_(m), id_(id) {}
  TweenManager* manager_ = nullptr;
  uint32_t id_ = 0;
};

class TweenManager {
 public:
  // A tween that calls apply(eased t) each frame for `duration` seconds while the
  // target lives: apply is never called once the target is destroyed, so it may hold
  // the target itself. Ticks start on the next frame.
  Tween add(Entity* target, float duration, std::function<void(float)> apply);
  void tick(float dt);
  void killTarget(const Entity* target);
  void clear();
  [[nodiscard]] size_t size() const noexcept { return tweens_.size() + added_.size(); }

 private:
  friend class Tween;
  struct Item {
    uint32_t id = 0;
    Ref<Entity> target;
    const Entity* targetRaw = nullptr;
    float duration = 0;
    double elapsed = 0;
    Ease ease = kDefaultEase;
    int loops = 1;
    int loopsDone = 0;
    std::function<void(float)> apply;
    std::function<void()> complete;
    bool alive = true;
  };
  Item* find(uint32_t id);
  std::vector<Item> tweens_;
  // While a tick runs its callbacks from inside the list, tweens added wait here
  // (they start on the next tick in any case), so that the list never moves under a
  // running callback, and a clear only marks the list's tweens done.
  std::vector<Item> added_;
  bool ticking_ = false;
  uint32_t nextId_ = 1;
};

// Factories on objects and colour-bearing components.
Tween doLocalMove(GameObject* obj, Vec3 to, float duration);
Tween doLocalMoveY(GameObject* obj, float y, float duration);
Tween doMove(GameObject* obj, Vec3 to, float duration);
// Local rotation about z from the current angle (read as 0..360) to `toDeg`, turning
// through the whole difference even beyond 360 degrees.
Tween doLocalRotateZ(GameObject* obj, float toDeg, float duration);
// The same in world space.
Tween doRotateZ(GameObject* obj, float toDeg, float duration);
Tween doScale(GameObject* obj, Vec3 to, float duration);

// Colour tweens work on any component with a `Color color` member.
template <class C>
Tween doColor(C* c, Color to, float duration);
template <class C>
Tween doFade(C* c, float alpha, float duration);

// Resume a sequence when the tween has completed or been killed.
WaitAwaiter tweenDone(Tween t);

// The running world's tweens (World::current().tweens()).
TweenManager& tweens();

template <class C>
Tween doColor(C* c, Color to, float duration) {
  const Color from = c->color;
  Ref<C> ref(c);
  return tweens().add(c, duration, [ref, from, to](float t) {
    if (C* p = ref.get())
      p->color = {lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)};
  });
}

template <class C>
Tween doFade(C* c, float alpha, float duration) {
  Color to = c->color;
  to.a = alpha;
  return doColor(c, to, duration);
}

}  // namespace eng
