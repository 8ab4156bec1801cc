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
#include "host/FrontEnd.h"
#include "host/GameHost.h"

namespace scenario {

// A value an expression reads: a number (64-bit integers stay exact), a flag or a
// text. Besides the engine's own readers (scene, time, frame, quit, active(NAME),
// interactable(NAME), text(NAME), x(NAME), y(NAME)), expressions read what the
// game registered in its world's probes: `name(arg)` and `name.arg`.
using Value = eng::ProbeValue;

enum class Exit { Ok = 0, ExpectationFailed = 1, CannotRun = 2 };

// The longest a single `wait`, `frames` or `wait-until` may advance: thirty days of
// game time (a soak of a million seconds fits), far beyond any script's need; a
// larger number is a mistake in the script.
inline constexpr double kMaxWaitSeconds = 30.0 * 24 * 3600;
// The fastest frame rate a run takes (the --fps bound).
inline constexpr int kMaxFps = 1000;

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
  // The value of an expression's left side; Missing when it names nothing.
  Value read(const std::string& lhs);
  [[nodiscard]] std::string dumpJson();

 private:
  void advance(int64_t frames);
  // What kMaxWaitSeconds is in frames at this run's frame rate.
  [[nodiscard]] int64_t maxFrames() const;
  [[nodiscard]] int64_t framesFor(double seconds) const;
  host::FrontEnd& frontEnd() { return hooks_.frontEnd ? *hooks_.frontEnd : headless_; }
  Exit fail(int line, const std::string& msg, Exit code);
  std::optional<bool> evaluate(const std::string& expr, std::string& seen, std::string& error);
  eng::Component* controllerWith(const std::string& op);

  GameHost* host_;
  int fps_;
  std::ostream& out_;
  std::ostream& err_;
  RunnerHooks hooks_;
  headless::HeadlessFrontEnd headless_;
  std::string scriptName_;
};

// Splits "a == b" into its three parts; false when there is no comparison.
bool splitComparison(const std::string& expr, std::string& lhs, std::string& op, std::string& rhs);
// Parses the right side: a number, true/false, a word or a "quoted text".
Value parseLiteral(const std::string& text);
bool compare(const Value& a, const std::string& op, const Value& b);

}  // namespace scenario
