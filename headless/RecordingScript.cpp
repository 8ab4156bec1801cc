// Writing a recording as a scenario script.
#include "headless/RecordingScript.h"

#include <cstdio>

#include "engine/StdBit.h"
#include "host/Replay.h"
#include "host/StateDump.h"

namespace scenario {

namespace {

// Example: 1/60 as a float is written 0.0166666675. The longest results, with sign, nine digits,
// point and exponent, stay well within the 32 bytes.
std::string number(float v) {
  char buf[32];
  // nine digits bring a float back to the bit
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// One script line for an input; empty for one the script leaves out.
std::string inputLine(const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  const std::string at = number(e.point.x) + " " + number(e.point.y);
  switch (e.kind) {
    case K::PointerDown: return "touch down " + at;
    case K::PointerMove: return "touch move " + at;
    case K::PointerUp: return "touch up " + at;
    case K::Scroll: return "scroll " + at + " " + number(e.amount);
    case K::Back: return "back";
    case K::Pause: return "pause";
    case K::Resume: return "resume";
    case K::Save: return "save";
    case K::Press: return "down " + e.name;
    case K::Release: return "up " + e.name;
    case K::Click: return "click " + e.name;
    // The value goes out as it is, without quotes, and the space before it is dropped when there
    // is none; `set` below quotes its value instead.
    case K::Call: return "call " + e.name + (e.value.empty() ? "" : " " + e.value);
    case K::Set: return "set " + e.name + " " + quoted(e.value);
    // These three switches become a comment line, which is not empty and so still shows in the
    // script where they were used. Other switches are played again.
    case K::Service:
      // the games service's own switches: what they shaped is answered below
      if (e.name == "signin" || e.name == "cloud" || e.name == "outside") return "# service " + e.name + " " + e.value;
      return "service " + e.name + " " + e.value;
  }
  // The caller writes no line for an empty result.
  return {};
}

}  // namespace

// A script holds one command a line, so a raw newline inside a value would cut the command in two.
// Example: a"b becomes "a\"b". Bytes other than the four escaped ones pass unchanged.
std::string quoted(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') {
      s += '\\';
      s += c;
    } else if (c == '\n') {
      s += "\\n";
    } else if (c == '\t') {
      s += "\\t";
    } else {
      s += c;
    }
  }
  return s + "\"";
}

// Walks the recorded items once. Inputs and answers to requests are held back until a Frame item
// closes the segment, other answers are written as they are met, and the frame line follows the
// flushed segment.
std::string scriptOfRecording(const host::rec::Recording& r, const std::string& name, const ScriptEnding& ending) {
  const host::rec::Header& h = r.header;
  std::string out;
  auto line = [&out](const std::string& l) { out += l + "\n"; };
  line("# The run recorded in " + name + " (build " + h.build + "), played again. Run it as");
  // The seed and rate must be given again on the command line: the runner turns a `frames` line
  // into time by its own rate, so another rate would change each step.
  line("#   planet-idle --headless --script THIS_FILE --seed " + std::to_string(h.seed) +
       (h.fps > 0 ? " --fps " + std::to_string(h.fps) : "") + " --data-dir A_FRESH_FOLDER");
  line("# with these tables in that folder (built-in ones need nothing):");
  for (const host::rec::TableDigest& t : h.tables) line("#   " + t.file + " " + t.source + " " + host::hashText(t.digest));
  // Comes before any `answer` line, since the runner refuses an answer while the outside is not
  // scripted.
  line("service outside scripted");
  // A key recorded without a value gets no line, so it is absent in the replay only if the data
  // folder starts out fresh.
  for (const host::rec::StoredValue& v : h.store)
    if (v.value) line("store " + v.key + " " + quoted(*v.value));
  // Worked out with the same float division as the runner's, so equal rates give equal bits.
  // Without a rate, -1 stands in, and ordinary positive steps all go out as `step` lines.
  const float scriptDt = h.fps > 0 ? 1.0f / static_cast<float>(h.fps) : -1.0f;
  // Pointers into r.items, valid because the recording is not changed here.
  std::vector<const host::rec::Item*> inputs, requests;
  auto flushSegment = [&] {
    for (const host::rec::Item* it : inputs) {
      const std::string l = inputLine(it->input);
      if (!l.empty()) line(l);
    }
    for (const host::rec::Item* it : requests) line("answer " + host::answerKind(*it) + " " + host::answerJson(*it));
    inputs.clear();
    requests.clear();
  };
  for (const host::rec::Item& it : r.items) {
    switch (it.kind) {
      case host::rec::Item::Kind::Frame:
        flushSegment();
        // Compared by bits, as a step off by the last bit could lead to another state hash. At 60
        // fps, 30 repeats of 1/60 give "frames 30", while a single 0.02 gives "step 0.0199999996".
        if (std::bit_cast<uint32_t>(it.dt) == std::bit_cast<uint32_t>(scriptDt))
          line("frames " + std::to_string(it.repeat));
        else
          line("step " + number(it.dt) + (it.repeat == 1 ? "" : " " + std::to_string(it.repeat)));
        break;
      case host::rec::Item::Kind::Input: inputs.push_back(&it); break;
      // the video overlay runs in the world: the script plays it again
      case host::rec::Item::Kind::Video: break;
      default:
        // a question's answer must wait before the input that asks it
        if (host::isRequestAnswer(it.kind))
          requests.push_back(&it);
        else
          line("answer " + host::answerKind(it) + " " + host::answerJson(it));
        break;
    }
  }
  // Inputs and answers after the last Frame item have no frame to flush them and would be lost
  // without this.
  flushSegment();
  // The hash is the one stored in the recording, while frame and scene come from the caller's
  // ending.
  line("expect frame == " + std::to_string(ending.frame));
  line("expect scene == " + quoted(ending.scene));
  line("expect hash == " + quoted(host::hashText(r.end.stateHash)));
  return out;
}

}  // namespace scenario
