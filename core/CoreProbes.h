// The scripts' readers of the manager, the record, the store and the tables, the
// `set record.FIELD` writer, the `save` step, and their sections of the state dump.
#pragma once
#include "engine/Probes.h"

// Registers record.FIELD, manager.FIELD, store.KEY, table.NAME.source|rows, the
// record writer, the `save` action and the dump sections record, tables, manager.
void registerCoreProbes(eng::Probes& probes);
