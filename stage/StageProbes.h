// Scenario readers of the stage: the controller's play state and pools, and the
// monster's health, reward and shake.
#pragma once

// Registers stage(...) and monster(...) with the scenario runner.
void registerStageProbes();
