// The scenario runner: the commands, the readers of expressions and the dump.
#include "headless/Scenario.h"

#include <cctype>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <utility>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/Utf8.h"
#include "host/Input.h"
#include "host/Replay.h"
#include "host/StateDump.h"
#include "platform/AppExit.h"

namespace scenario {

namespace {

// The inside of "name(...)" when `s` has that form.
std::optional<std::string> callArg(const std::string& s, std::string_view name) {
  // The length test comes first, so that the index and back() below stay within the string.
  if (s.size() < name.size() + 2 || s.compare(0, name.size(), name) != 0 || s[name.size()] != '(' ||
      s.back() != ')')
    return std::nullopt;
  // Example: "active(Shop)" has 12 characters and the name 6, so 4 characters from index 7 give
  // "Shop". "active()" gives an empty argument, not nullopt.
  return s.substr(name.size() + 1, s.size() - name.size() - 2);
}

// Letters, digits and underscores: the name part of `name.arg`.
bool isName(const std::string& s) {
  if (s.empty()) return false;
  // The cast matters: isalnum on a negative char, such as a UTF-8 byte where char is signed, is
  // undefined.
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The second look-up runs only when the first finds nothing, so a match of the first wins. Null
// when neither finds the name.
eng::GameObject* findAny(eng::World& w, const std::string& name) {
  if (auto* o = w.find(name, false)) return o;
  return w.find(name, true);
}

// An object's own Text wins over one below it, so text(NAME) also works on a button whose label is
// a child. Null passes through.
eng::Text* textOf(eng::GameObject* o) {
  if (!o) return nullptr;
  if (auto* t = o->getComponent<eng::Text>()) return t;
  return o->getComponentInChildren<eng::Text>();
}

}  // namespace

// --- runner ---

Runner::Runner(GameHost& host, int fps, std::ostream& out, std::ostream& err, RunnerHooks hooks)
    : host_(&host), fps_(fps > 0 && fps <= kMaxFps ? fps : 60), out_(out), err_(err), hooks_(std::move(hooks)),
      headless_(fps_) {}

void Runner::advance(int64_t frames) { advance(frames, 1.0f / static_cast<float>(fps_)); }

void Runner::advance(int64_t frames, float dt) {
  // a closed window does not end the script: its expectations still decide; a signal
  // (Ctrl-C, a polite kill) does, between two frames
  for (int64_t i = 0; i < frames && !plat::quitRequested(); ++i) (void)host::step(*host_, frontEnd(), dt);
}

Exit Runner::fail(int line, const std::string& msg, Exit code) {
  // one piece, so that a log line from another thread never lands inside it
  err_ << (scriptName_ + ":" + std::to_string(line) + ": " + msg + "\n") << std::flush;
  return code;
}

// The order decides which reader wins: fixed words, then registered `name.arg`, then the engine's
// calls, then registered `name(arg)`. A registered reader that gives nothing does not end the
// search, and whatever is left over is Missing.
Value Runner::read(const std::string& lhs) {
  auto scope = host_->enter();
  eng::World& w = host_->world();
  if (lhs == "scene") return Value::text(w.sceneName());
  if (lhs == "time") return Value::real(w.time());
  if (lhs == "quit") return Value::flag(host_->quitRequested());
  if (lhs == "frame") return Value::integer(static_cast<int64_t>(w.frameCount()));
  if (lhs == "hash") return Value::text(host::hashText(host::stateHash(w)));
  // name.arg: what the game registered (record.gold, manager.saves, table.UserBoss.rows)
  if (const auto dot = lhs.find('.'); dot != std::string::npos && isName(lhs.substr(0, dot))) {
    // Split at the first dot: "table.UserBoss.rows" asks reader "table" for "UserBoss.rows". A dot
    // inside a call, as in "text(Panel.Title)", does not get here, because "text(Panel" is no
    // plain name.
    if (const eng::Reader* r = w.probes().reader(lhs.substr(0, dot)))
      if (auto v = (*r)(w, lhs.substr(dot + 1))) return *v;
  }
  if (auto a = callArg(lhs, "active")) {
    eng::GameObject* o = findAny(w, *a);
    // An object that is not found reads as false, not as Missing as in the readers below, so a
    // script can expect it to be gone.
    return Value::flag(o && o->activeInHierarchy());
  }
  if (auto a = callArg(lhs, "interactable")) {
    eng::GameObject* o = findAny(w, *a);
    auto* b = o ? o->getComponent<eng::Button>() : nullptr;
    return b ? Value::flag(b->interactable) : Value::missing();
  }
  if (auto a = callArg(lhs, "text")) {
    eng::Text* t = textOf(findAny(w, *a));
    return t ? Value::text(t->text) : Value::missing();
  }
  if (auto a = callArg(lhs, "x")) {
    eng::GameObject* o = findAny(w, *a);
    return o ? Value::real(o->localPosition.x) : Value::missing();
  }
  if (auto a = callArg(lhs, "y")) {
    eng::GameObject* o = findAny(w, *a);
    return o ? Value::real(o->localPosition.y) : Value::missing();
  }
  // Splits at the first parenthesis and drops the last character, so the argument may itself hold
  // parentheses.
  const auto paren = lhs.find('(');
  if (paren != std::string::npos && lhs.back() == ')') {
    if (const eng::Reader* r = w.probes().reader(lhs.substr(0, paren)))
      if (auto v = (*r)(w, lhs.substr(paren + 1, lhs.size() - paren - 2))) return *v;
  }
  return Value::missing();
}

// Reads the left side once, so the value shown in a message is the very one compared. `seen` is
// filled whether or not the comparison holds.
bool Runner::evaluate(const Comparison& c, const Value& rhs, std::string& seen) {
  const Value a = read(c.lhs);
  seen = a.show();
  return compare(a, c.op, rhs);
}

std::string Runner::dumpJson() {
  auto scope = host_->enter();
  return host::dumpJson(host_->world());
}

// Needs waiting_ set. The look comes before the frame, so a limit of 120 frames allows 121 looks
// and 120 frames: a condition already true costs no frame, and one that becomes true on the last
// frame still counts.
std::optional<Exit> Runner::waitStep() {
  Waiting& wait = *waiting_;
  std::string seen;
  auto scope = host_->enter();
  const bool holds = evaluate(wait.line.comparison, wait.line.value, seen);
  if (holds || wait.framesRun >= wait.line.frames) {
    // `wait` refers into waiting_, so its contents are moved out before the reset; the message
    // below still needs them.
    const Waiting done = std::move(wait);
    waiting_.reset();
    if (holds) return Exit::Ok;
    return fail(done.lineNumber,
                "wait-until " + eng::escapeBadBytes(done.line.target) + " did not hold within " +
                    std::to_string(done.line.seconds) + " s (seen " + seen + ")",
                Exit::ExpectationFailed);
  }
  advance(1);
  // Counted even when a quit request kept advance() from running the frame, so the wait still
  // comes to its end.
  ++wait.framesRun;
  return std::nullopt;
}

Exit Runner::runLine(const std::string& text, int line) {
  std::string error;
  const std::optional<Line> parsed = parseLine(text, fps_, &error);
  if (!parsed) return fail(line, error, Exit::CannotRun);
  return runLine(*parsed, line);
}

Exit Runner::endedBySignal(int line) {
  pendingFrames_ = 0;
  waiting_.reset();
  return fail(line, "ended by a signal; the game closes with its record kept", Exit::CannotRun);
}

Exit Runner::runLine(const Line& parsed, int line) {
  if (const Exit e = beginLine(parsed, line); e != Exit::Ok) return e;
  advance(std::exchange(pendingFrames_, 0), pendingDt_);
  while (waiting_ && !plat::quitRequested())
    if (auto e = waitStep(); e && *e != Exit::Ok) return *e;
  if (plat::quitRequested()) return endedBySignal(line);
  return Exit::Ok;
}

Exit Runner::beginLine(const std::string& raw, int line) {
  std::string error;
  const std::optional<Line> parsed = parseLine(raw, fps_, &error);
  if (!parsed) return fail(line, error, Exit::CannotRun);
  return beginLine(*parsed, line);
}

Exit Runner::beginLine(const Line& l, int line) {
  using K = Line::Kind;
  if (l.kind == K::Nothing) return Exit::Ok;
  // before this game is made the running one: relaunch ends it
  if (l.kind == K::Relaunch) {
    if (!hooks_.relaunch) return fail(line, "relaunch is not available here", Exit::CannotRun);
    GameHost* h = hooks_.relaunch();
    if (!h) return fail(line, "relaunch failed", Exit::CannotRun);
    host_ = h;
    return Exit::Ok;
  }
  auto scope = host_->enter();
  eng::World& w = host_->world();
  // the line's words as a message shows them (made only for a message)
  const auto shownRest = [&l] { return eng::escapeBadBytes(l.rest); };

  switch (l.kind) {
    case K::Wait:
    case K::Frames:
      pendingFrames_ = l.frames;
      pendingDt_ = 1.0f / static_cast<float>(fps_);
      return Exit::Ok;
    case K::Step:
      pendingFrames_ = l.frames;
      pendingDt_ = static_cast<float>(l.seconds);
      return Exit::Ok;
    case K::Touch:
      (void)host::applyInput(w, {l.target == "down"   ? eng::InputEvent::Kind::PointerDown
                                 : l.target == "move" ? eng::InputEvent::Kind::PointerMove
                                                      : eng::InputEvent::Kind::PointerUp,
                                 {l.x, l.y}});
      return Exit::Ok;
    case K::Scroll:
      (void)host::applyInput(w, {eng::InputEvent::Kind::Scroll, {l.x, l.y}, l.amount});
      return Exit::Ok;
    case K::Store:
      if (eng::KeyValueStore* st = host_->services().store) st->setString(l.target, l.value.s);
      return Exit::Ok;
    case K::Answer: {
      host::ScriptedOutside* outside = host_->scriptedOutside();
      if (!outside) return fail(line, "answer needs `service outside scripted` before it", Exit::CannotRun);
      std::string why;
      const auto item = host::parseAnswer(l.target, l.argument, &why);
      if (!item) return fail(line, why, Exit::CannotRun);
      outside->setFrame(w.frameCount() + 1);
      outside->answer(*item, w.posted());
      if (!outside->divergence().empty())
        return fail(line, "the game did not ask for this: " + outside->divergence(), Exit::ExpectationFailed);
      return Exit::Ok;
    }
    case K::WaitUntil:
      waiting_ = Waiting{l, line, 0};
      return Exit::Ok;
    case K::Click:
    case K::Down:
    case K::Up: {
      const std::string what = l.command + " " + eng::escapeBadBytes(l.target);
      const eng::InputEvent::Kind kind = l.kind == K::Click  ? eng::InputEvent::Kind::Click
                                         : l.kind == K::Down ? eng::InputEvent::Kind::Press
                                                             : eng::InputEvent::Kind::Release;
      switch (host::applyInput(w, {kind, {}, 0, l.target})) {
        case host::InputResult::Inactive: return fail(line, what + ": the object is inactive", Exit::CannotRun);
        case host::InputResult::NoObject: return fail(line, what + ": no such object", Exit::CannotRun);
        case host::InputResult::NotButton: return fail(line, what + ": the object is no button", Exit::CannotRun);
        default: return Exit::Ok;
      }
    }
    case K::Call:
      if (host::applyInput(w, {eng::InputEvent::Kind::Call, {}, 0, l.target, l.argument}) != host::InputResult::Ok)
        return fail(line, "call " + eng::escapeBadBytes(l.target) + ": no live controller offers it", Exit::CannotRun);
      return Exit::Ok;
    case K::Back:
      (void)host::applyInput(w, {eng::InputEvent::Kind::Back});
      return Exit::Ok;
    case K::Pause:
    case K::Resume:
      (void)host::applyInput(w, {l.kind == K::Pause ? eng::InputEvent::Kind::Pause : eng::InputEvent::Kind::Resume});
      return Exit::Ok;
    case K::Service:
      switch (host::applyInput(w, {eng::InputEvent::Kind::Service, {}, 0, l.target, l.argument})) {
        case host::InputResult::NoWriter: return fail(line, "unknown service switch: " + shownRest(), Exit::CannotRun);
        case host::InputResult::Refused:
          return fail(line, "service " + shownRest() + ": unknown setting", Exit::CannotRun);
        default: return Exit::Ok;
      }
    case K::Set: {
      const std::string str = l.value.kind == Value::Kind::Text ? l.value.s : l.argument;
      switch (host::applyInput(w, {eng::InputEvent::Kind::Set, {}, 0, l.target, str})) {
        case host::InputResult::NoWriter: return fail(line, "set takes record.FIELD VALUE", Exit::CannotRun);
        case host::InputResult::Refused:
          return fail(line,
                      "set " + eng::escapeBadBytes(l.target) + ": cannot take " + eng::escapeBadBytes(l.argument),
                      Exit::CannotRun);
        default: return Exit::Ok;
      }
    }
    case K::Save:
      (void)host::applyInput(w, {eng::InputEvent::Kind::Save});
      return Exit::Ok;
    case K::Expect: {
      std::string seen;
      if (!evaluate(l.comparison, l.value, seen))
        return fail(line, "expect " + shownRest() + " failed: seen " + seen, Exit::ExpectationFailed);
      return Exit::Ok;
    }
    case K::Print:
      // At once: a driver reading the output knows the line before the next one runs.
      out_ << read(l.target).show() << '\n' << std::flush;
      return Exit::Ok;
    case K::Dump:
      // at once and whole: nothing logged after this line may reach the output first
      out_ << dumpJson() << '\n' << std::flush;
      return Exit::Ok;
    case K::Screenshot:
      if (!hooks_.frontEnd) {
        eng::log("screenshot " + l.target + ": no window in a headless run");
        return Exit::Ok;
      }
      if (!hooks_.frontEnd->screenshot(w, l.target))
        return fail(line, "screenshot " + eng::escapeBadBytes(l.target) + " could not be written", Exit::CannotRun);
      return Exit::Ok;
    case K::Nothing:
    case K::Relaunch:
      break;
  }
  return Exit::Ok;
}

// Reads the whole script up front, so the stream need not outlive this call even when step() is
// driven by callbacks. Frames or a wait left over from an earlier script are dropped.
void Runner::start(std::istream& script, const std::string& name) {
  scriptName_ = name;
  lines_.clear();
  nextLine_ = 0;
  pendingFrames_ = 0;
  waiting_.reset();
  std::string text;
  while (std::getline(script, text)) lines_.push_back(std::move(text));
}

std::optional<Exit> Runner::step() {
  for (;;) {
    // a signal ends the run between two frames, in the middle of a line that takes
    // time too: the rest of a wait is not counted down, a wait-until does not fail
    if (nextLine_ > 0 && plat::quitRequested()) return endedBySignal(static_cast<int>(nextLine_));
    if (pendingFrames_ > 0) {
      --pendingFrames_;
      advance(1, pendingDt_);
      return std::nullopt;
    }
    if (waiting_) {
      auto e = waitStep();
      if (!e) return std::nullopt;
      if (*e != Exit::Ok) return e;
      continue;
    }
    if (nextLine_ >= lines_.size()) return Exit::Ok;
    const size_t at = nextLine_++;
    if (const Exit e = beginLine(lines_[at], static_cast<int>(at) + 1); e != Exit::Ok) return e;
  }
}

// Goes through the same step() as callback-driven front ends, so both play a script alike.
Exit Runner::run(std::istream& script, const std::string& name) {
  start(script, name);
  for (;;)
    if (auto e = step()) return *e;
}

}  // namespace scenario
