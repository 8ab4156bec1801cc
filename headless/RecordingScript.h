// A recording turned into a scenario script that plays the same run (--replay FILE
// --to-script OUT): a player's bug report becomes a test.
#pragma once
#include <cstdint>
#include <string>

#include "host/RecordingFile.h"

namespace scenario {

// What the script checks at its end besides the state hash: the frame and the scene
// the replay ended on.
struct ScriptEnding {
  uint64_t frame = 0;
  std::string scene;
};

// The script: the command line to run it in a comment, `service outside scripted`,
// the store as the run found it, then each frame's inputs and answers before its
// steps (`frames N` at the recorded rate, `step S N` otherwise), and at the end
// `expect frame`, `expect scene` and `expect hash` with the recorded hash. The
// switches of the games service (`service signin`, `service cloud`) are left as
// comments: the answers they shaped are in the script. The recording is outside
// input: each name, key and value reads back exactly as recorded (quoted when it is
// no plain word; in a comment, controls show as \xNN), so no text of the recording
// can make a line of its own, and an input no line can name (it named nothing in
// the recorded run either) stays a comment.
[[nodiscard]] std::string scriptOfRecording(const host::rec::Recording& r, const std::string& recordingName,
                                            const ScriptEnding& ending);

// A text as a script's "quoted text" (backslash, quote, newline and tab escaped).
[[nodiscard]] std::string quoted(const std::string& text);

}  // namespace scenario
