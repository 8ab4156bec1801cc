// `planet-idle --simulate`: the whole game played by the bot on a real host, headless,
// through the game's own scenes, rules and tables, with the milestone table and the
// trajectory as the result.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "sim/Policy.h"

namespace sim {

// Where a run stops: the K-th boss beaten, stage N reached (as shown, 1..1001), or
// the ending.
struct Until {
  enum class Kind { Hours, Boss, Stage, Ending } kind = Kind::Hours;
  int64_t n = 0;
};
// "boss:K" (1..30), "stage:N" (1..1001) or "ending"; nothing for anything else.
[[nodiscard]] std::optional<Until> parseUntil(const std::string& text);

struct Options {
  Until until;
  double hours = 1.0;  // the game time a run may take at most
  Policy policy;
  std::optional<std::filesystem::path> csv;
  uint64_t seed = 1;
  // the data folder whose documents-folder tables are used; the record is never
  // written there (the store of a simulated game keeps nothing)
  std::optional<std::filesystem::path> dataDir;
  // frames a second: 20 keeps every repeat of the game (held fire's 0.05 s, the buy
  // buttons' 0.1 s) and its physics step of 0.02 s
  int fps = 20;
};

struct Milestone {
  std::string name;  // "boss 3", "stage 200", "aura 5", "achievement 4", "rebirth 1", "ending"
  double seconds = 0;  // game time
};

struct Sample {
  double seconds = 0;
  int64_t gold = 0, skin = 0, stone = 0;
  double hit = 0;       // expected damage of a hit in the field and the boss room
  double stageHit = 0;  // and on a stage monster
  int64_t inc = 0, pro = 0, per = 0, dim = 0;
  int32_t bosses = 0, stage = 0, achievements = 0;
  int32_t pat1 = 0, pat2 = 0, pat3 = 0, relics = 0;
  int32_t aura = 0;  // the aura worn
  int32_t rebirths = 0;
  std::array<int64_t, 5> kills{};  // lifetime kills of each planet kind
  std::string scene;
};

struct Result {
  std::vector<Milestone> milestones;
  std::vector<Sample> trajectory;  // one a game minute
  double gameSeconds = 0;
  double wallSeconds = 0;
  bool reached = false;  // the stop the options asked for was reached
  bool endedBySignal = false;  // Ctrl-C or a polite kill stopped the run first
  std::string error;     // the game could not be run
};

[[nodiscard]] Result simulate(const Options& o);

// The pacing the game promises, as windows of play time a milestone must fall in:
// the first boss within minutes, the thirtieth within tens of hours, the ending
// within hundreds.
struct Window {
  std::string milestone;  // as Milestone::name
  double fromSeconds = 0, toSeconds = 0;
  std::string promise;  // "within minutes"
};
[[nodiscard]] const std::vector<Window>& pacingWindows();
// One line for each window the run missed: never reached (when the run went far
// enough to reach it: its stop or its hours were past the window's end), or
// outside it. Empty when the run keeps every window it could see.
[[nodiscard]] std::vector<std::string> windowProblems(const Result& r, const std::vector<Window>& windows);

// The milestone table, as the command prints it.
void printMilestones(const Result& r, std::ostream& out);
// The trajectory as CSV: a header line, then a line a sample.
void writeCsv(const Result& r, std::ostream& out);

// The command line after --simulate; returns the exit code.
int simulateMain(int argc, char** argv, int first, std::ostream& out, std::ostream& err);

}  // namespace sim
