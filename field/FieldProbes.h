// Scenario readers of the planet field: pool counts, planets in flight and the
// controller's play state.
#pragma once

// Registers count(...), inflight(...) and field(...) with the scenario runner.
void registerFieldProbes();
