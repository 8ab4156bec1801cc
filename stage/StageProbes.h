// Scenario readers of the stage: the controller's play state and pools, and the
// monster's health, reward and shake.
#pragma once
#include "engine/Probes.h"

// Registers stage(...) and monster(...).
void registerStageProbes(eng::Probes& probes);
