// Tween bookkeeping and the factories.
#include "engine/Tween.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace eng {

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
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
  }
  return t;
}

TweenManager& tweens() { return World::current().tweens(); }

TweenManager::Item* TweenManager::find(uint32_t id) {
  for (auto& it : tweens_)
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
  Item it;
  it.id = nextId_++;
  it.target = target;
  it.targetRaw = target;
  it.duration = duration;
  it.apply = std::move(apply);
  tweens_.push_back(std::move(it));
  return Tween(this, tweens_.back().id);
}

void TweenManager::tick(float dt) {
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    if (!tweens_[i].alive) continue;
    if (!tweens_[i].target) {
      tweens_[i].alive = false;
      continue;
    }
    tweens_[i].elapsed += dt;
    const double d = tweens_[i].duration;
    // a microsecond of slack so that n frames of 1/n s end a 1 s tween on time
    const bool finished = d <= 0 || tweens_[i].elapsed + 1e-6 >= d;
    const float t = finished ? 1.0f : static_cast<float>(tweens_[i].elapsed / d);
    // the callback may add tweens (and move the list), so it runs from outside it
    const uint32_t id = tweens_[i].id;
    auto apply = std::move(tweens_[i].apply);
    apply(applyEase(tweens_[i].ease, t));
    if (i >= tweens_.size() || tweens_[i].id != id) break;  // the list was cleared from inside
    tweens_[i].apply = std::move(apply);
    if (!finished || !tweens_[i].alive) continue;
    ++tweens_[i].loopsDone;
    if (tweens_[i].loops < 0 || tweens_[i].loopsDone < tweens_[i].loops) {
      // restart from the start values, carrying the overshoot
      tweens_[i].elapsed = d > 0 ? tweens_[i].elapsed - d : 0;
      continue;
    }
    tweens_[i].alive = false;
    if (auto done = std::move(tweens_[i].complete)) done();
  }
  std::erase_if(tweens_, [](const Item& it) { return !it.alive; });
}

void TweenManager::killTarget(const Entity* target) {
  for (auto& it : tweens_)
    if (it.targetRaw == target) it.alive = false;
}

Tween doLocalMove(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->localPosition;
  Ref<GameObject> ref(obj);
  return tweens().add(obj, duration, [ref, from, to](float t) {
    if (auto* o = ref.get()) o->localPosition = {lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)};
  });
}

Tween doLocalMoveY(GameObject* obj, float y, float duration) {
  Vec3 to = obj->localPosition;
  to.y = y;
  const float fromY = obj->localPosition.y;
  Ref<GameObject> ref(obj);
  (void)to;
  return tweens().add(obj, duration, [ref, fromY, y](float t) {
    if (auto* o = ref.get()) o->localPosition.y = lerp(fromY, y, t);
  });
}

Tween doMove(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->worldPosition();
  Ref<GameObject> ref(obj);
  return tweens().add(obj, duration, [ref, from, to](float t) {
    if (auto* o = ref.get()) o->setWorldPosition({lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)});
  });
}

Tween doLocalRotateZ(GameObject* obj, float toDeg, float duration) {
  const float from = normalizeAngle(obj->localRotationZ);
  Ref<GameObject> ref(obj);
  return tweens().add(obj, duration, [ref, from, toDeg](float t) {
    if (auto* o = ref.get()) o->localRotationZ = lerp(from, toDeg, t);
  });
}

Tween doRotateZ(GameObject* obj, float toDeg, float duration) {
  const float from = normalizeAngle(obj->worldRotationZ());
  Ref<GameObject> ref(obj);
  return tweens().add(obj, duration, [ref, from, toDeg](float t) {
    if (auto* o = ref.get()) o->setWorldRotationZ(lerp(from, toDeg, t));
  });
}

Tween doScale(GameObject* obj, Vec3 to, float duration) {
  const Vec3 from = obj->localScale;
  Ref<GameObject> ref(obj);
  return tweens().add(obj, duration, [ref, from, to](float t) {
    if (auto* o = ref.get()) o->localScale = {lerp(from.x, to.x, t), lerp(from.y, to.y, t), lerp(from.z, to.z, t)};
  });
}

WaitAwaiter tweenDone(Tween t) {
  return until([t] { return !t.active(); });
}

}  // namespace eng
