// Scenario readers and switches of the wardrobe, the aura panel and the settings
// panels (see docs/scenarios.md, "Settings, wardrobe and auras").
#pragma once
#include "engine/Probes.h"

void registerCollectionProbes(eng::Probes& probes);
