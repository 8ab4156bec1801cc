// What a host's options come to: the record's keeping, the games service, the log
// and whether the data folder is written, for each way the programs and tests make
// a game, and for a folder that cannot be used.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "host/GameHost.h"
#include "host/RecordingFile.h"
#include "host/Replay.h"

// the modes by name in a failure's message (found beside the enums they print)
static void PrintTo(HostModes::Store s, std::ostream* os) {
  static const char* const kNames[] = {"File", "Memory", "Null", "Replay"};
  *os << kNames[static_cast<int>(s)];
}
static void PrintTo(HostModes::Games g, std::ostream* os) {
  static const char* const kNames[] = {"Local", "Fake", "Replay"};
  *os << kNames[static_cast<int>(g)];
}

namespace {

using Store = HostModes::Store;
using Games = HostModes::Games;

struct ModeCase {
  const char* who;
  // the options, as flags: m memory store, n null store, f fake games, g no games
  // service, l log file, r replay
  const char* flags;
  bool folderUsable;
  Store store;
  Games games;
  bool gamesShown, logFile, writesFolder;
};

HostOptions optionsOf(std::string_view flags) {
  HostOptions o;
  o.memoryStore = flags.find('m') != std::string_view::npos;
  o.nullStore = flags.find('n') != std::string_view::npos;
  o.fakeGames = flags.find('f') != std::string_view::npos;
  o.noGamesService = flags.find('g') != std::string_view::npos;
  o.logFile = flags.find('l') != std::string_view::npos;
  if (flags.find('r') != std::string_view::npos) o.replay = std::make_shared<host::Replay>(host::rec::Recording{});
  return o;
}

TEST(HostModes, EachWayOfMakingAGameComesToItsNamedModes) {
  const ModeCase cases[] = {
      {"a player", "l", true, Store::File, Games::Local, true, true, true},
      {"a player without a log", "", true, Store::File, Games::Local, true, false, true},
      {"a test in memory", "mf", true, Store::Memory, Games::Fake, true, false, false},
      {"a test in memory with a log", "mfl", true, Store::Memory, Games::Fake, true, true, true},
      {"a test with a file store", "f", true, Store::File, Games::Fake, true, false, true},
      {"a test with the local profile", "m", true, Store::Memory, Games::Local, true, false, true},
      {"the simulator", "nf", true, Store::Null, Games::Fake, true, false, false},
      {"no games service", "mgf", true, Store::Memory, Games::Fake, false, false, false},
      {"a replay", "lr", true, Store::Replay, Games::Replay, true, false, false},
      {"a replay of a game without service", "rg", true, Store::Replay, Games::Replay, false, false, false},
      // a folder that cannot be had, or another game holds
      {"a player without a folder", "l", false, Store::Memory, Games::Fake, true, false, true},
      {"the simulator without a folder", "nf", false, Store::Memory, Games::Fake, true, false, false},
      {"a replay without a folder", "r", false, Store::Replay, Games::Replay, true, false, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.who);
    const HostModes m = hostModes(optionsOf(c.flags), c.folderUsable);
    EXPECT_EQ(m.store, c.store);
    EXPECT_EQ(m.games, c.games);
    EXPECT_EQ(m.gamesShown, c.gamesShown);
    EXPECT_EQ(m.logFile, c.logFile);
    EXPECT_EQ(m.writesFolder, c.writesFolder);
  }
}

}  // namespace
