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
  // Runs one line (tests); `line` counts for messages.
  Exit runLine(const std::string& text, int line);
  // The value of an expression's left side; Missing when it names nothing. Besides
  // the engine's own readers (scene, time, frame, quit, active(NAME),
  // interactable(NAME), text(NAME), x(NAME), y(NAME)), what the game registered in
  // its world's probes: `name(arg)` and `name.arg`.
  Value read(const std::string& lhs);
  [[nodiscard]] std::string dumpJson();

 private:
  void advance(int64_t frames);
  host::FrontEnd& frontEnd() { return hooks_.frontEnd ? *hooks_.frontEnd : headless_; }
  Exit fail(int line, const std::string& msg, Exit code);
  // Whether the comparison holds now; `seen` is the left side as shown.
  bool evaluate(const Comparison& c, const Value& rhs, std::string& seen);
  eng::Component* controllerWith(const std::string& op);

  GameHost* host_;
  int fps_;
  std::ostream& out_;
  std::ostream& err_;
  RunnerHooks hooks_;
  headless::HeadlessFrontEnd headless_;
  std::string scriptName_;
};

}  // namespace scenario
