// The shake sequence.
#include "combat/Shake.h"

#include "engine/Coroutine.h"
#include "engine/Random.h"

namespace combat {

namespace {
eng::Task shake(eng::Ref<eng::GameObject> target, const eng::Vec3* origin, float* intensity, const float* decay) {
  // origin, intensity and decay belong to the owner of this sequence, which outlives it
  while (*intensity > 0) {
    if (eng::GameObject* t = target.get()) t->localPosition = *origin + eng::random().insideUnitSphere() * *intensity;
    *intensity -= *decay;
    co_await eng::nextFrame();
  }
  if (eng::GameObject* t = target.get()) t->localPosition = *origin;
}
}  // namespace

void startShake(eng::Component& owner, eng::GameObject* target, const eng::Vec3* origin, float* intensity,
                const float* decay, std::string_view debugName) {
  if (!target) return;
  owner.startCoroutine(shake(target, origin, intensity, decay), debugName);
}

}  // namespace combat
