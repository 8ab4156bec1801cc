// Writing a recording as a scenario script.
#include "headless/RecordingScript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/StdBit.h"
#include "engine/Utf8.h"
#include "headless/ScenarioLine.h"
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

// Bytes that would break a line or hide in it: line breaks and other controls.
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }

// A name as a script line takes it back: as written when it is one plain word (no
// space, no control, no leading quote), else a "quoted text". `spaces` allows
// spaces inside (a name that is the rest of its line).
std::string name(const std::string& s, bool spaces = false) {
  bool plain = !s.empty() && s.front() != '"' && s.front() != ' ' && s.back() != ' ';
  for (char c : s) plain = plain && !control(c) && (spaces || c != ' ');
  return plain ? s : quoted(s);
}

// A text in a comment: a line break, or any other control, shows as \xNN.
std::string shown(const std::string& s) {
  std::string out;
  for (char c : eng::escapeBadBytes(s)) {
    if (control(c)) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// One script line for an input; empty for one the script leaves out. An input no
// line can name (a button of no name, a set of no record field) did nothing in the
// recorded run either: it stays as a comment.
std::string inputLine(const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  const std::string at = number(e.point.x) + " " + number(e.point.y);
  const std::string left = "# left out, it names nothing: ";
  switch (e.kind) {
    case K::PointerDown: return "touch down " + at;
    case K::PointerMove: return "touch move " + at;
    case K::PointerUp: return "touch up " + at;
    case K::Scroll: return "scroll " + at + " " + number(e.amount);
    case K::Back: return "back";
    case K::Pause: return "pause";
    case K::Resume: return "resume";
    case K::Save: return "save";
    case K::Press:
    case K::Release:
    case K::Click: {
      const std::string command = e.kind == K::Press ? "down" : e.kind == K::Release ? "up" : "click";
      if (e.name.empty()) return left + command;
      return command + " " + name(e.name, true);
    }
    case K::Call:
      if (e.name.empty()) return left + "call " + shown(e.value);
      return "call " + name(e.name) + (e.value.empty() ? "" : " " + name(e.value, true));
    case K::Set: {
      const auto dot = e.name.find('.');
      if (dot == std::string::npos || dot == 0) return left + "set " + shown(e.name) + " " + shown(quoted(e.value));
      return "set " + name(e.name) + " " + quoted(e.value);
    }
    case K::Service:
      // the games service's own switches: what they shaped is answered below
      if (e.name == "signin" || e.name == "cloud" || e.name == "outside")
        return "# service " + shown(e.name) + " " + shown(e.value);
      if (e.name.empty() || e.value.empty()) return left + "service " + shown(e.name) + " " + shown(e.value);
      return "service " + name(e.name) + " " + name(e.value);
  }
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

std::string scriptOfRecording(const host::rec::Recording& r, const std::string& recordingName, const ScriptEnding& ending) {
  const host::rec::Header& h = r.header;
  std::string out;
  auto line = [&out](const std::string& l) { out += l + "\n"; };
  line("# The run recorded in " + shown(recordingName) + " (build " + shown(h.build) + "), played again. Run it as");
  line("#   planet-idle --headless --script THIS_FILE --seed " + std::to_string(h.seed) +
       (h.fps > 0 ? " --fps " + std::to_string(h.fps) : "") + " --data-dir A_FRESH_FOLDER");
  line("# with these tables in that folder (built-in ones need nothing):");
  for (const host::rec::TableDigest& t : h.tables)
    line("#   " + shown(t.file) + " " + shown(t.source) + " " + host::hashText(t.digest));
  line("service outside scripted");
  // a key of no name is one the game never reads
  for (const host::rec::StoredValue& v : h.store)
    if (v.value) line(v.key.empty() ? "# left out, a key of no name" : "store " + name(v.key) + " " + quoted(*v.value));
  const float scriptDt = h.fps > 0 ? 1.0f / static_cast<float>(h.fps) : -1.0f;
  // a line runs at most thirty days' frames at the script's rate (the default 60 for
  // a player's recording), and a step's at most thirty days: a longer run of frames
  // is written as several lines
  const int64_t mostFrames = static_cast<int64_t>(kMaxWaitSeconds) * (h.fps > 0 ? h.fps : 60);
  auto frameLines = [&](const std::string& command, double seconds, uint64_t n) {
    int64_t most = mostFrames;
    if (seconds > 0 && kMaxWaitSeconds / seconds < static_cast<double>(most))
      most = std::max<int64_t>(1, static_cast<int64_t>(kMaxWaitSeconds / seconds));
    while (most > 1 && static_cast<double>(most) * seconds > kMaxWaitSeconds) --most;
    for (uint64_t left = n; left > 0;) {
      const uint64_t k = std::min<uint64_t>(left, static_cast<uint64_t>(most));
      line(command + std::to_string(k));
      left -= k;
    }
  };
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
        if (std::bit_cast<uint32_t>(it.dt) == std::bit_cast<uint32_t>(scriptDt))
          frameLines("frames ", 0, it.repeat);
        else if (it.repeat == 1)
          line("step " + number(it.dt));
        else
          frameLines("step " + number(it.dt) + " ", std::strtod(number(it.dt).c_str(), nullptr), it.repeat);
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
  flushSegment();
  line("expect frame == " + std::to_string(ending.frame));
  line("expect scene == " + quoted(ending.scene));
  line("expect hash == " + quoted(host::hashText(r.end.stateHash)));
  return out;
}

}  // namespace scenario
