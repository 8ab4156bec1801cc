// Tween bookkeeping and the factories.
#include "engine/Tween.h"

#include <cassert>
#include <cmath>

#include <algorithm>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace eng {

// Animates values over time: a factory reads the start value when called and gives add() a lambda
// that writes the interpolated one, and tick() advances each item, eases its time and calls the
// lambda. A Tween handle holds a manager and an id that find() looks up on each use, so calls on a
// finished tween do nothing. Killing only clears the alive flag; dead items leave the list at the
// end of a tick.
float applyEase(Ease e, float t) noexcept {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::OutBack: {
      const float s = 1.70158f;
      const float u = t - 1.0f;
      // Overshoots on purpose: at t = 0.5, u is -0.5 and the result is about 1.088, before it
      // settles back to 1.
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
  }
  return t;
}

TweenManager& tweens() { return World::current().tweens(); }

// Skips dead items still in the list, so a killed tween is gone at once for its handles. The
// pointer holds only until the lists next change.
TweenManager::Item* TweenManager::find(uint32_t id) {
  for (auto& it : tweens_)
    if (it.id == id && it.alive) return &it;
  for (auto& it : added_)
    if (it.id == id && it.alive) return &it;
  return nullptr;
}

bool Tween::active() const { return manager_ && manager_->find(id_) != nullptr; }
void Tween::kill() {
  if (!manager_) return;
  if (auto* it = manager_->find(id_)) it->alive = false;
}
Tween& Tween::setEase(Ease e) {
  if (auto* it = manager_ ? manager_->find(id_) : nullptr) it->ease = e;
  return *this;
}
Tween& Tween::setLoops(int loops) {
  if (auto* it = manager_ ? manager_->find(id_) : nullptr) it->loops = loops;
  return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto* it = manager_ ? manager_->find(id_) : nullptr) it->complete = std::move(fn);
  return *this;
}

Tween TweenManager::add(Entity* target, float duration, std::function<void(float)> apply) {
  assert(std::isfinite(duration) && duration >= 0 && apply && "a tween of an unreal length or without a body");
  Item it;
  it.id = nextId_++;
  it.target = target;
  it.targetRaw = target;
  it.duration = duration;
  it.apply = std::move(apply);
  const uint32_t id = it.id;
  (ticking_ ? added_ : tweens_).push_back(std::move(it));
  return Tween(this, id);
}

void TweenManager::clear() {
  // tick() does not walk this list until its loop is over, so it can be emptied even from a
  // callback.
  added_.clear();
  if (!ticking_) {
    tweens_.clear();
    return;
  }
  // a callback of this tick cleared the list: none of its tweens runs again
  for (auto& it : tweens_) it.alive = false;
}

void TweenManager::tick(float dt) {
  ticking_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Item& it = tweens_[i];
    if (!it.alive) continue;
    if (!it.target) {
      it.alive = false;
      continue;
    }
    it.elapsed += dt;
    const double d = it.duration;
    // with the slack of timed waits, so that n frames of 1/n s end a 1 s tween on time
    const bool finished = d <= 0 || it.elapsed + kTimeSlack >= d;
    const float t = finished ? 1.0f : static_cast<float>(it.elapsed / d);
    // the list does not move while the tick runs (added tweens wait in added_)
    // most tweens are linear: their eased time is the time itself
    it.apply(it.ease == Ease::Linear ? std::clamp(t, 0.0f, 1.0f) : applyEase(it.ease, t));
    if (!finished || !it.alive) continue;
    ++it.loopsDone;
    if (it.loops < 0 || it.loopsDone < it.loops) {
      // restart from the start values, carrying the overshoot
      it.elapsed = d > 0 ? it.elapsed - d : 0;
      continue;
    }
    it.alive = false;
    if (auto done = std::move(it.complete)) done();
  }
  ticking_ = false;
  std::erase_if(tweens_, [](const Item& it) { return !it.alive; });
  for (Item& it : added_)
    if (it.alive) tweens_.push_back(std::move(it));
  added_.clear();
}

// Only marks items, so it can be called from a callback; size() counts them until they are
// removed.
void TweenManager::killTarget(const Entity* target) {
  for (auto& it : tweens_)
    if (it.targetRaw == target) it.alive = false;
  for (auto& it : added_)
    if (it.targetRaw == target) it.alive = false;
}

Tween doLocalMove(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->localPosition;
  return tweens().add(obj, duration, [obj, from, to](float t) {
    obj->localPosition = {lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)};
  });
}

Tween doLocalMoveY(GameObject* obj, float y, float duration) {
  const float fromY = obj->localPosition.y;
  // Writes y alone, leaving x and z free for other code to move meanwhile.
  return tweens().add(obj, duration, [obj, fromY, y](float t) {
    obj->localPosition.y = lerp(fromY, y, t);
  });
}

Tween doMove(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->worldPosition();
  // Sets the world position anew each tick, so the path stays fixed in the world even if a parent
  // moves.
  return tweens().add(obj, duration, [obj, from, to](float t) {
    obj->setWorldPosition({lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)});
  });
}

Tween doLocalRotateZ(GameObject* obj, float toDeg, float duration) {
  const float from = normalizeAngle(obj->localRotationZ);
  // Takes no shorter way round: from 350 to 10 turns back through 340 degrees, while 350 to 370
  // turns on by 20.
  return tweens().add(obj, duration, [obj, from, toDeg](float t) {
    obj->localRotationZ = lerp(from, toDeg, t);
  });
}

Tween doRotateZ(GameObject* obj, float toDeg, float duration) {
  const float from = normalizeAngle(obj->worldRotationZ());
  return tweens().add(obj, duration, [obj, from, toDeg](float t) {
    obj->setWorldRotationZ(lerp(from, toDeg, t));
  });
}

Tween doScale(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->localScale;
  return tweens().add(obj, duration, [obj, from, to](float t) {
    obj->localScale = {lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)};
  });
}

WaitAwaiter tweenDone(Tween t) {
  // True at once for an empty handle; a tween that loops forever ends the wait only when killed.
  return until([t] { return !t.active(); });
}

}  // namespace eng
