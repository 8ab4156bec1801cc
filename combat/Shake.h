// The shake that targets and the home planet perform: a sequence that jitters a
// transform around an origin by a random point in the unit sphere times an intensity
// that falls by a decay once per frame.
#pragma once
#include <string_view>

#include "engine/GameObject.h"

namespace combat {

// Starts a shake of `target` owned by `owner`. The origin, intensity and decay live
// in the owner (its originPosition, shake_intensity, shake_decay); the sequence reads
// them on every step, so a second shake that resets the intensity runs beside the
// first and both lower the one intensity. The first step runs within this call.
// The sequence dies with its owner, which leaves the target where it is.
void startShake(eng::Component& owner, eng::GameObject* target, const eng::Vec3* origin, float* intensity,
                const float* decay, std::string_view debugName = "shake");

}  // namespace combat
