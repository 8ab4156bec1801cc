// Scenario readers of the planet field: pool counts, planets in flight and the
// controller's play state.
#pragma once
#include "engine/Probes.h"

// Registers count(...), inflight(...) and field(...).
void registerFieldProbes(eng::Probes& probes);
