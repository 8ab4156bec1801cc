// Fuzz target for the script a recording turns into (--replay FILE --to-script OUT),
// read back by the scenario reader: the bytes are a recording, as fuzz_recording
// reads them. Every line of the script reads, and its commands are exactly the
// recording's, one for one and in the order the script plays them: the store as the
// run found it, each frame's inputs with their very names, values and points, the
// answers (which read back to the same JSON), the frames, and the three checks at
// the end. No recorded text may make a line of its own (a `screenshot` of its
// choice) or hide one. A failed check names itself on the error stream.
//
// Bytes changed at random seldom keep a recording whole (every block has its
// checksum, the end block counts the frames), so the inputs are mostly changed as
// recordings: a text, a number or an item of one read is changed and the recording
// written again. The other inputs are changed as bytes, as libFuzzer would.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/StdBit.h"
#include "headless/RecordingScript.h"
#include "headless/ScenarioLine.h"
#include "host/Replay.h"
#include "host/StateDump.h"

// libFuzzer's own change of bytes, for the custom mutator below.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using host::rec::Item;
using Kind = scenario::Line::Kind;
using Value = scenario::Value;

// The script being checked, shown when a check fails.
std::string_view gScript;

// Text with its control bytes and backslashes escaped as \xNN.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    char buf[8];
    const auto u = static_cast<unsigned char>(c);
    std::snprintf(buf, sizeof buf, u < 0x20 || u == 0x7f || u == '\\' ? "\\x%02x" : "%c", u);
    out += buf;
  }
  return out;
}

void check(bool ok, const char* what, std::string_view line = {}) {
  if (ok) return;
  std::fprintf(stderr, "script check failed: %s\n  line: %s\n", what, shown(line).c_str());
  std::string_view rest = gScript.substr(0, 16384);
  std::fprintf(stderr, "the script, line by line:\n");
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    std::fprintf(stderr, "  | %s\n", shown(rest.substr(0, nl)).c_str());
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
  }
  std::abort();
}

bool sameFloat(double read, float written) {
  return std::bit_cast<uint32_t>(static_cast<float>(read)) == std::bit_cast<uint32_t>(written);
}

// What one command of the script must be.
struct Want {
  enum class What { Outside, Store, Item, Frame, Scene, Hash } what;
  const void* of = nullptr;  // the stored value or the item
};

// The switches of the games service the script leaves as comments.
bool commentedSwitch(const eng::InputEvent& e) {
  return e.kind == eng::InputEvent::Kind::Service && (e.name == "signin" || e.name == "cloud" || e.name == "outside");
}

// An input no script line can name: a button or a call of no name, a set of no record
// field, a service switch with no name or setting. It did nothing in the recorded run
// either, and the script leaves it as a comment.
bool namesNothing(const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  switch (e.kind) {
    case K::Press:
    case K::Release:
    case K::Click:
    case K::Call: return e.name.empty();
    case K::Set: {
      const auto dot = e.name.find('.');
      return dot == std::string::npos || dot == 0;
    }
    case K::Service: return e.name.empty() || e.value.empty();
    default: return false;
  }
}

// The commands in the order the script plays them: before each frame the answers
// to questions as they came, then the frame's inputs, then the answers to requests
// (which must wait for the input that asks them), then the frame itself.
std::vector<Want> wanted(const host::rec::Recording& r) {
  std::vector<Want> out{{Want::What::Outside}};
  for (const host::rec::StoredValue& v : r.header.store)
    if (v.value) out.push_back({Want::What::Store, &v});
  std::vector<Want> inputs, requests;
  auto flush = [&] {
    out.insert(out.end(), inputs.begin(), inputs.end());
    out.insert(out.end(), requests.begin(), requests.end());
    inputs.clear();
    requests.clear();
  };
  for (const Item& it : r.items) {
    if (it.kind == Item::Kind::Frame) {
      flush();
      out.push_back({Want::What::Item, &it});
    } else if (it.kind == Item::Kind::Input) {
      if (!commentedSwitch(it.input) && !namesNothing(it.input)) inputs.push_back({Want::What::Item, &it});
    } else if (it.kind != Item::Kind::Video) {
      (host::isRequestAnswer(it.kind) ? requests : out).push_back({Want::What::Item, &it});
    }
  }
  flush();
  out.push_back({Want::What::Frame});
  out.push_back({Want::What::Scene});
  out.push_back({Want::What::Hash});
  return out;
}

void checkInput(const scenario::Line& l, const eng::InputEvent& e, std::string_view text) {
  using I = eng::InputEvent::Kind;
  switch (e.kind) {
    case I::PointerDown:
    case I::PointerMove:
    case I::PointerUp: {
      const char* how = e.kind == I::PointerDown ? "down" : e.kind == I::PointerMove ? "move" : "up";
      check(l.kind == Kind::Touch && l.target == how, "a touch reads back as another command", text);
      check(sameFloat(l.x, e.point.x) && sameFloat(l.y, e.point.y), "a touch reads back at another point", text);
      return;
    }
    case I::Scroll:
      check(l.kind == Kind::Scroll, "a scroll reads back as another command", text);
      check(sameFloat(l.x, e.point.x) && sameFloat(l.y, e.point.y) && sameFloat(l.amount, e.amount),
            "a scroll reads back at another point or distance", text);
      return;
    case I::Back: check(l.kind == Kind::Back, "back reads back as another command", text); return;
    case I::Pause: check(l.kind == Kind::Pause, "pause reads back as another command", text); return;
    case I::Resume: check(l.kind == Kind::Resume, "resume reads back as another command", text); return;
    case I::Save: check(l.kind == Kind::Save, "save reads back as another command", text); return;
    case I::Press:
    case I::Release:
    case I::Click: {
      const Kind k = e.kind == I::Press ? Kind::Down : e.kind == I::Release ? Kind::Up : Kind::Click;
      check(l.kind == k, "a button's input reads back as another command", text);
      check(l.target == e.name, "a button's input reads back with another name", text);
      return;
    }
    case I::Call:
      check(l.kind == Kind::Call, "a call reads back as another command", text);
      check(l.target == e.name && l.argument == e.value, "a call reads back with another name or argument", text);
      return;
    case I::Set: {
      check(l.kind == Kind::Set, "a set reads back as another command", text);
      // the value the runner sets, as it takes it
      const std::string& set = l.value.kind == Value::Kind::Text ? l.value.s : l.argument;
      check(l.target == e.name && set == e.value, "a set reads back with another name or value", text);
      return;
    }
    case I::Service:
      check(l.kind == Kind::Service, "a service switch reads back as another command", text);
      check(l.target == e.name && l.argument == e.value, "a service switch reads back with another name or setting", text);
      return;
  }
}

// Checks a command against what it must be; `framesLeft` counts down the frames of
// a frame item, which may be played by several lines of the same step (a run too
// long for one line).
void checkLine(const scenario::Line& l, const Want& w, const host::rec::Recording& r, float scriptDt,
               int64_t& framesLeft, std::string_view text) {
  switch (w.what) {
    case Want::What::Outside:
      check(l.kind == Kind::Service && l.target == "outside" && l.argument == "scripted",
            "the script does not begin with its scripted outside", text);
      return;
    case Want::What::Store: {
      const auto& v = *static_cast<const host::rec::StoredValue*>(w.of);
      check(l.kind == Kind::Store, "a stored value reads back as another command", text);
      check(l.target == v.key && l.value.s == *v.value, "a stored value reads back with another key or text", text);
      return;
    }
    case Want::What::Frame:
      check(l.kind == Kind::Expect && l.comparison.lhs == "frame" && l.comparison.op == "==" &&
                l.value.kind == Value::Kind::Int && static_cast<uint64_t>(l.value.i) == r.end.frames,
            "the script does not end expecting the last frame", text);
      return;
    case Want::What::Scene:
      check(l.kind == Kind::Expect && l.comparison.lhs == "scene" && l.value.kind == Value::Kind::Text &&
                l.value.s == "field",
            "the script does not end expecting the scene", text);
      return;
    case Want::What::Hash:
      check(l.kind == Kind::Expect && l.comparison.lhs == "hash" && l.value.kind == Value::Kind::Text &&
                l.value.s == host::hashText(r.end.stateHash),
            "the script does not end expecting the state hash", text);
      return;
    case Want::What::Item: break;
  }
  const Item& it = *static_cast<const Item*>(w.of);
  switch (it.kind) {
    case Item::Kind::Frame:
      if (std::bit_cast<uint32_t>(it.dt) == std::bit_cast<uint32_t>(scriptDt)) {
        check(l.kind == Kind::Frames, "frames at the script's rate read back as another command", text);
      } else {
        check(l.kind == Kind::Step, "a frame's step reads back as another command", text);
        check(sameFloat(l.seconds, it.dt), "a frame's step reads back as another step", text);
      }
      check(l.frames >= 1 && l.frames <= framesLeft, "frames read back as another count", text);
      framesLeft -= l.frames;
      return;
    case Item::Kind::Input: checkInput(l, it.input, text); return;
    default: {
      check(l.kind == Kind::Answer && l.target == host::answerKind(it), "an answer reads back as another command", text);
      std::string why;
      const auto back = host::parseAnswer(l.target, l.argument, &why);
      check(back.has_value(), "an answer written is refused by its reader", text);
      // texts that are no UTF-8 have their odd bytes replaced: the JSON is what counts
      check(host::answerJson(*back) == host::answerJson(it), "an answer reads back as another answer", text);
      return;
    }
  }
}

// The texts of a recording, each a place to change.
std::vector<std::string*> textsOf(host::rec::Recording& r) {
  std::vector<std::string*> out{&r.header.build};
  for (host::rec::TableDigest& t : r.header.tables) out.insert(out.end(), {&t.file, &t.source});
  for (host::rec::StoredValue& v : r.header.store) {
    out.push_back(&v.key);
    if (v.value) out.push_back(&*v.value);
  }
  for (Item& it : r.items) {
    out.insert(out.end(), {&it.input.name, &it.input.value, &it.text, &it.text2});
    for (plat::LeaderboardEntry& e : it.entries) out.insert(out.end(), {&e.playerId, &e.displayName});
  }
  return out;
}

void changeText(std::string& s) {
  std::vector<uint8_t> buf(std::max<size_t>(64, s.size() * 2 + 16));
  std::memcpy(buf.data(), s.data(), s.size());
  const size_t n = LLVMFuzzerMutate(buf.data(), s.size(), buf.size());
  s.assign(reinterpret_cast<const char*>(buf.data()), std::min(n, buf.size()));
}

void changeNumber(host::rec::Recording& r, Item& it, std::minstd_rand& rng) {
  const uint32_t bits = static_cast<uint32_t>(rng()) ^ (static_cast<uint32_t>(rng()) << 16);
  const float f = std::bit_cast<float>(bits);
  switch (rng() % 9) {
    case 0: it.input.point.x = f; break;
    case 1: it.input.point.y = f; break;
    case 2: it.input.amount = f; break;
    // steps near a frame rate, and any step from 0 to 1
    case 3: it.dt = rng() % 2 ? 1.0f / static_cast<float>(1 + rng() % 1000) : static_cast<float>(rng() % 1001) / 1000.0f; break;
    case 4: it.repeat = rng() % 4 ? 1 + rng() % 100 : bits; break;
    case 5: r.header.fps = static_cast<int32_t>(rng() % 1001); break;
    case 6: it.number = static_cast<int64_t>(bits) - (rng() % 2 ? 0 : INT32_MAX); break;
    case 7:
      it.status = static_cast<uint8_t>(rng() % 5);
      it.ok = !it.ok;
      break;
    default: it.input.kind = static_cast<eng::InputEvent::Kind>(rng() % 14); break;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  std::string why;
  auto r = host::rec::decode(std::span<const uint8_t>(data, size), &why);
  if (!r || rng() % 8 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  const unsigned what = rng() % 8;
  if (what < 5 || r->items.empty()) {
    std::vector<std::string*> texts = textsOf(*r);
    changeText(*texts[rng() % texts.size()]);
  } else if (what < 7) {
    changeNumber(*r, r->items[rng() % r->items.size()], rng);
  } else {
    // an item copied to another place, or left out
    const size_t from = rng() % r->items.size(), to = rng() % (r->items.size() + 1);
    if (rng() % 2) {
      const Item copy = r->items[from];
      r->items.insert(r->items.begin() + static_cast<std::ptrdiff_t>(to), copy);
    } else {
      r->items.erase(r->items.begin() + static_cast<std::ptrdiff_t>(from));
    }
  }
  r->end.frames = 0;
  for (const Item& it : r->items)
    if (it.kind == Item::Kind::Frame) r->end.frames += it.repeat;
  const std::string out = host::rec::encode(*r);
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto r = host::rec::decode(std::span<const uint8_t>(data, size), &why);
  if (!r) return 0;
  const scenario::ScriptEnding ending{r->end.frames, "field"};
  const std::string script = scenario::scriptOfRecording(*r, "play.rec", ending);
  gScript = script;
  // the script runs at the recorded rate (--fps, as its first lines say)
  const int fps = r->header.fps > 0 ? r->header.fps : 60;
  const float scriptDt = r->header.fps > 0 ? 1.0f / static_cast<float>(r->header.fps) : -1.0f;
  const std::vector<Want> want = wanted(*r);
  size_t next = 0;
  int64_t framesLeft = 0;
  std::string_view rest = script;
  check(!rest.empty() && rest.back() == '\n', "the script does not end its last line");
  // line by line as the runner reads it (std::getline)
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string_view text = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    std::string error;
    const auto l = scenario::parseLine(text, fps, &error);
    check(l.has_value(), "a line of the script does not read", text);
    if (l->kind == Kind::Nothing) continue;
    check(next < want.size(), "the script has more commands than the recording", text);
    const Want& w = want[next];
    if (framesLeft == 0 && w.what == Want::What::Item && static_cast<const Item*>(w.of)->kind == Item::Kind::Frame)
      framesLeft = static_cast<const Item*>(w.of)->repeat;
    checkLine(*l, w, *r, scriptDt, framesLeft, text);
    if (framesLeft == 0) ++next;
  }
  check(next == want.size(), "the script has fewer commands or frames than the recording");
  return 0;
}
