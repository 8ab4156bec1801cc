// `planet-idle save show|export|import|check|generations [--data-dir DIR]`: the
// stored record for players and support, read and written through the game's own
// bounded readers, its store and its codecs. It never writes while a game runs on
// the folder (the game holds the folder's lock).
#pragma once
#include <iosfwd>

#include "platform/FileStore.h"

namespace savetool {

// The command line after "save"; returns the exit code: 0 done, 1 the file or the
// store was refused, or the store did not take the write (the reason on `err`), 2 a
// usage error or a running game. `faults` reaches the store an import writes (tests
// stand in a full disk with it).
int saveMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err,
             plat::StoreFaults faults = {});

}  // namespace savetool
