// A seeded run through the planet field, the boss dungeon and the stage, driven by the
// scenario runner on a real host in a fresh data folder, gives the same state to the
// bit every time: the dump at the end of each scene is hashed and checked against
// the hashes recorded here.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "host/GameHost.h"
#include "headless/Scenario.h"
#include "host/StateDump.h"

namespace {

// One leg of the run: the script lines that play it, then a dump is hashed.
struct Leg {
  const char* name;
  const char* script;
};

// About two and a half minutes of game time. The field is played with hold fire and
// a bought upgrade (planets spawn and break by the random stream), the first boss is
// beaten with a raised attack, and the stage is fought for a minute with the levels
// that make its monsters fall quickly (every hit rolls its critical).
constexpr std::array<Leg, 3> kLegs{{
    {"field",
     "wait 0.1\n"
     "set record.tutorial 4\n"
     "wait 1.3\n"
     "click introPages[0]\n"
     "click introPages[1]\n"
     "click introPages[2]\n"
     "wait-until scene == Game 3\n"
     "wait 0.1\n"
     "down fireButton\n"
     "wait 40\n"
     "set record.gold 100000\n"
     "click reinforceButton\n"
     "wait 0.3\n"
     "down _reinforceButtons[0]\n"
     "wait 1\n"
     "up _reinforceButtons[0]\n"
     "click reinforcePanel/closeButton\n"
     "wait 20\n"
     "expect record._inc > 5\n"},
    {"boss",
     "set record._inc 300\n"
     "click bossRoom\n"
     "wait-until scene == Boss 3\n"
     "wait 0.1\n"
     "down fireButton\n"
     "wait-until active(CelarPanel) == true 20\n"
     "up fireButton\n"
     "click clearButton\n"
     "wait-until scene == Game 3\n"
     "wait 10\n"
     "expect record.bossCount == 1\n"},
    {"stage",
     "set record.bossCount 30\n"
     "set record._Planet 1\n"
     "set record._inc 700\n"
     "set record._per 900\n"
     "set record._pro 900\n"
     "call LoadScene Stage\n"
     "wait-until scene == Stage 5\n"
     "wait 0.1\n"
     "down fireButton\n"
     "wait 60\n"
     "up fireButton\n"
     "wait 1\n"
     "expect record._stageCount > 10\n"},
}};

// The hashes of seed 1 after each leg. A change of behaviour on purpose changes them:
// run the test, check that the new behaviour is the one wanted, and copy the new
// hashes from the failure message here.
constexpr std::array<uint64_t, kLegs.size()> kSeed1Hashes{
    0x17a71d87f912bde0ull,
    0x106c028b50e9b918ull,
    0xe72a397c34da927full,
};

// The state hash of the dump: the same one a replay of a recording checks
// (host/StateDump.h), with the player id and name that the local games service
// makes per machine taken out.
using host::comparableDump;
using host::fnv1a64;

struct Playthrough {
  std::array<uint64_t, kLegs.size()> hashes{};
  std::string error;
};

// Plays every leg on a new host with its own fresh data folder, as a player's first
// launch would.
Playthrough play(uint64_t seed) {
  static std::atomic<int> counter{0};
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("pi-determinism-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  Playthrough result;
  {
    HostOptions o;
    o.dataDir = dir;
    o.seed = seed;
    GameHost host(o);
    if (!host.ok()) {
      result.error = host.error();
      return result;
    }
    host.boot();
    std::ostringstream out, err;
    scenario::Runner runner(host, 60, out, err);
    for (size_t i = 0; i < kLegs.size() && result.error.empty(); ++i) {
      std::istringstream script(kLegs[i].script);
      if (runner.run(script, kLegs[i].name) != scenario::Exit::Ok) {
        result.error = err.str();
        break;
      }
      const std::string dump = runner.dumpJson();
      // nothing of the folder the run happens to use may reach the state
      if (dump.find(dir.string()) != std::string::npos) result.error = std::string(kLegs[i].name) + ": the dump names the data folder";
      result.hashes[i] = fnv1a64(comparableDump(dump));
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return result;
}

}  // namespace

TEST(Determinism, SeededRunThroughFieldBossAndStageHashesAsRecorded) {
  const Playthrough run = play(1);
  ASSERT_TRUE(run.error.empty()) << run.error;
  std::string report;
  for (size_t i = 0; i < kLegs.size(); ++i) {
    report += std::string("  ") + kLegs[i].name + ": recorded " + host::hashText(kSeed1Hashes[i]) + ", this run " + host::hashText(run.hashes[i]) +
              (run.hashes[i] == kSeed1Hashes[i] ? "" : "  <- differs") + "\n";
  }
  EXPECT_TRUE(run.hashes == kSeed1Hashes)
      << "the seeded run no longer plays as recorded (the first leg that differs is where behaviour changed):\n"
      << report
      << "If the change of behaviour is meant, copy this run's hashes into kSeed1Hashes in "
         "tests/headless/DeterminismTest.cpp.";
}

TEST(Determinism, AnotherSeedPlaysAnotherGameAndTheSameSeedTheSameOneAgain) {
  const Playthrough first = play(1);
  const Playthrough other = play(2);
  const Playthrough again = play(1);
  ASSERT_TRUE(first.error.empty()) << first.error;
  ASSERT_TRUE(other.error.empty()) << other.error;
  ASSERT_TRUE(again.error.empty()) << again.error;
  // planets spawn where the stream says, so the field already differs
  EXPECT_NE(other.hashes[0], first.hashes[0]);
  EXPECT_NE(other.hashes, first.hashes);
  // a game played before in the same process leaves nothing behind that changes the next
  EXPECT_EQ(again.hashes, first.hashes);
}
