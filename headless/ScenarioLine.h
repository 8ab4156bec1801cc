// Reading one line of a scenario script: the command, its arguments checked, the
// comparisons and literals of expressions. Pure text work, with no game behind it
// (the runner executes what this reads; the fuzz target feeds it any bytes).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Probes.h"

namespace scenario {

// A value an expression reads: a number (64-bit integers stay exact), a flag or a
// text.
using Value = eng::ProbeValue;

// The longest a single `wait`, `frames` or `wait-until` may advance: thirty days of
// game time (a soak of a million seconds fits), far beyond any script's need; a
// larger number is a mistake in the script.
inline constexpr double kMaxWaitSeconds = 30.0 * 24 * 3600;
// The fastest frame rate a run takes (the --fps bound).
inline constexpr int kMaxFps = 1000;

// "LEFT OP RIGHT" split at its operator.
struct Comparison {
  std::string lhs;
  std::string op;
  std::string rhs;
};

// One line as the runner executes it.
struct Line {
  enum class Kind {
    Nothing,  // blank, or a comment
    Wait,     // frames
    Frames,   // frames
    WaitUntil,  // comparison, frames (the limit), seconds
    Click, Down, Up,  // target: the button
    Call,     // target: the operation, argument
    Back, Pause, Resume, Save, Relaunch, Dump,
    Service,  // target: the switch, argument: its setting
    Set,      // target: "name.field", argument: the value as written, value: the literal
    Expect,   // comparison
    Print,    // target: the left side
    Screenshot,  // target: the file
    Step,     // seconds: one frame's step, frames: how many
    Touch,    // target: down, move or up; x, y
    Scroll,   // x, y, amount
    Store,    // target: the key, value: the text
    Answer,   // target: the kind, argument: the answer as JSON
  };
  Kind kind = Kind::Nothing;
  std::string command;  // the command word as written
  std::string rest;     // everything after it, trimmed
  std::string target;
  std::string argument;
  Value value;
  Comparison comparison;
  int64_t frames = 0;
  double seconds = 0;
  float x = 0;
  float y = 0;
  float amount = 0;
};

// The longest single frame `step` takes, as the longest a recording holds.
inline constexpr double kMaxStepSeconds = 1.0;
// Canvas points a touch may name (far outside the canvas is allowed: over nothing).
inline constexpr double kMaxPoint = 1e9;

// Reads one line for a run at `fps` frames a second (clamped to 1..kMaxFps). Empty,
// with `*error` saying why, when it cannot run: an unknown command, a missing or
// malformed argument, a number of seconds or frames out of range (nan, inf, past
// kMaxWaitSeconds). Messages show bytes that are no UTF-8 as \xNN.
[[nodiscard]] std::optional<Line> parseLine(std::string_view text, int fps, std::string* error);

// Splits "a == b" into its three parts; false when there is no comparison.
bool splitComparison(const std::string& expr, std::string& lhs, std::string& op, std::string& rhs);
// Parses the right side: a number, true/false, a word or a "quoted text".
Value parseLiteral(const std::string& text);
bool compare(const Value& a, const std::string& op, const Value& b);

}  // namespace scenario
