// The scenario language: one command a line, driving a game host frame by frame
// and checking what it shows. Tests, bug reports and balance runs use it.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Probes.h"
#include "headless/HeadlessFrontEnd.h"
#include "headless/ScenarioLine.h"
#include "host/FrontEnd.h"
#include "host/GameHost.h"

namespace scenario {

enum class Exit { Ok = 0, ExpectationFailed = 1, CannotRun = 2 };

struct RunnerHooks {
  // The front end each frame goes through (the window reads input and draws); a
  // headless one of the runner's fixed step when empty.
  host::FrontEnd* frontEnd = nullptr;
  // Ends the running game and starts it again on the same data folder (the
  // `relaunch` command); returns the new host.
  std::function<GameHost*()> relaunch;
};

class Runner {
 public:
  Runner(GameHost& host, int fps, std::ostream& out, std::ostream& err, RunnerHooks hooks = {});
  // Runs the whole script; stops at the first failure.
  Exit run(std::istream& script, const std::string& scriptName);
  // The same a frame at a time, for a front end whose frames are callbacks (the
  // browser): start() takes the script; each step() runs the commands up to the next
  // frame the script asks for and that frame, and gives the exit once the script has
  // ended or failed.
  void start(std::istream& script, const std::string& scriptName);
  std::optional<Exit> step();
  // Runs one line to its end (tests, the simulator); `line` counts for messages. A
  // signal ends it between two frames, as it ends a whole run.
  Exit runLine(const std::string& text, int line);
  // The same for a line parsed at this runner's frame rate (a caller that gives one
  // line again and again parses it once).
  Exit runLine(const Line& parsed, int line);
  // The value of an expression's left side; Missing when it names nothing. Besides
  // the engine's own readers (scene, time, frame, quit, active(NAME),
  // interactable(NAME), text(NAME), x(NAME), y(NAME)), what the game registered in
  // its world's probes: `name(arg)` and `name.arg`.
  Value read(const std::string& lhs);
  [[nodiscard]] std::string dumpJson();

 private:
  // A wait-until still watching its condition.
  struct Waiting {
    Line line;
    int lineNumber = 0;
    int64_t framesRun = 0;
  };

  void advance(int64_t frames);
  void advance(int64_t frames, float dt);
  host::FrontEnd& frontEnd() { return hooks_.frontEnd ? *hooks_.frontEnd : headless_; }
  // Runs a line's command; one that takes time leaves its frames pending.
  Exit beginLine(const std::string& text, int line);
  Exit beginLine(const Line& parsed, int line);
  // One look at the awaited condition: Ok once it holds, a failure, or nothing when
  // it does not hold yet and a frame ran.
  std::optional<Exit> waitStep();
  Exit fail(int line, const std::string& msg, Exit code);
  // Ends the run on a signal (Ctrl-C, a polite kill) at `line`, whatever it waits for.
  Exit endedBySignal(int line);
  // Whether the comparison holds now; `seen` is the left side as shown.
  bool evaluate(const Comparison& c, const Value& rhs, std::string& seen);

  GameHost* host_;
  int fps_;
  std::ostream& out_;
  std::ostream& err_;
  RunnerHooks hooks_;
  headless::HeadlessFrontEnd headless_;
  std::string scriptName_;
  std::vector<std::string> lines_;
  size_t nextLine_ = 0;
  int64_t pendingFrames_ = 0;
  float pendingDt_ = 1.0f / 60.0f;
  std::optional<Waiting> waiting_;
};

}  // namespace scenario
