// `planet-idle save show|export|import|check|generations [--data-dir DIR]`: the
// stored record for players and support, read and written through the game's own
// bounded readers, its store and its codecs. It never writes while a game runs on
// the folder (the game holds the folder's lock).
#pragma once
#include <iosfwd>

#include "platform/FileStore.h"

namespace savetool {

// The command line after "save"; returns the exit code: 0 done, 1 the file or the
// store was refused (the reason on `err`), 2 a usage error or a running game.
// `faults` reaches the store the tool opens (tests).
int saveMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err,
             const plat::StoreFaults& faults = {});

}  // namespace savetool
