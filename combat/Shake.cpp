// The shake sequence.
#include "combat/Shake.h"

#include "engine/Coroutine.h"
#include "engine/Random.h"
#include "engine/World.h"

namespace combat {

namespace {
eng::Task shake(eng::Random& random, eng::Ref<eng::GameObject> target, const eng::Vec3* origin, float* intensity,
                const float* decay) {
  // origin, intensity and decay belong to the owner of this sequence, which outlives
  // it, and the random stream to its world, which outlives them all
  while (*intensity > 0) {
    if (eng::GameObject* t = target.get()) t->localPosition = *origin + random.insideUnitSphere() * *intensity;
    *intensity -= *decay;
    co_await eng::nextFrame();
  }
  if (eng::GameObject* t = target.get()) t->localPosition = *origin;
}
}  // namespace

void startShake(eng::Component& owner, eng::GameObject* target, const eng::Vec3* origin, float* intensity,
                const float* decay, std::string_view debugName) {
  if (!target) return;
  owner.startCoroutine(shake(owner.world().random(), target, origin, intensity, decay), debugName);
}

}  // namespace combat
