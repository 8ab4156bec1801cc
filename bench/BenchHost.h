// The host options every benchmark's game starts with: its own data folder, the record
// in memory (or in files), the scripted games service, no log file.
#pragma once
#include <filesystem>

#include "host/GameHost.h"

inline HostOptions benchHostOptions(const std::filesystem::path& dir, bool fileStore = false) {
  HostOptions o;
  o.dataDir = dir;
  o.memoryStore = !fileStore;
  o.fakeGames = true;
  o.logFile = false;
  return o;
}
