// The game's log sink: every line goes to standard error and is appended to log.txt in
// the data folder, as plain lines.
#pragma once
#include <cstdint>
#include <filesystem>

namespace plat {

// log.txt is started afresh (the old one kept as log.old.txt) when it has grown past
// this at start-up, so a phone's storage is not eaten by years of logs.
inline constexpr std::uintmax_t kLogRotateBytes = 1u << 20;

// Installs the sink for the log file in `folder`. When the file cannot be opened the
// sink still writes to standard error, and false is returned after logging why.
bool installLogSink(const std::filesystem::path& folder);
// Puts the engine's default sink (standard error only) back and closes the file.
void removeLogSink();

}  // namespace plat
