// The scenario runner: parsing, the commands, the expressions and the dump.
#include "headless/Scenario.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/Utf8.h"
#include "platform/AppExit.h"

namespace scenario {

namespace {

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

std::optional<int64_t> asInt(std::string_view s) {
  int64_t v = 0;
  if (s.empty()) return std::nullopt;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> asReal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Seconds of game time for `wait` and `wait-until`: a finite number from 0 to
// kMaxWaitSeconds; nan, inf and the like name no time at all.
std::optional<double> asSeconds(std::string_view s) {
  auto v = asReal(s);
  if (!v || !std::isfinite(*v) || *v < 0 || *v > kMaxWaitSeconds) return std::nullopt;
  return v;
}

const std::string kSecondsRange = "from 0 to " + std::to_string(static_cast<int64_t>(kMaxWaitSeconds)) +
                                  " (thirty days of game time)";

Value numberOrText(const std::string& s) {
  if (auto i = asInt(s)) return Value::integer(*i);
  if (auto d = asReal(s)) return Value::real(*d);
  return Value::text(s);
}

// The inside of "name(...)" when `s` has that form.
std::optional<std::string> callArg(const std::string& s, std::string_view name) {
  if (s.size() < name.size() + 2 || s.compare(0, name.size(), name) != 0 || s[name.size()] != '(' ||
      s.back() != ')')
    return std::nullopt;
  return s.substr(name.size() + 1, s.size() - name.size() - 2);
}

// Letters, digits and underscores: the name part of `name.arg`.
bool isName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

eng::GameObject* findAny(eng::World& w, const std::string& name) {
  if (auto* o = w.find(name, false)) return o;
  return w.find(name, true);
}

eng::Text* textOf(eng::GameObject* o) {
  if (!o) return nullptr;
  if (auto* t = o->getComponent<eng::Text>()) return t;
  return o->getComponentInChildren<eng::Text>();
}

}  // namespace

bool splitComparison(const std::string& expr, std::string& lhs, std::string& op, std::string& rhs) {
  static const char* const ops[] = {"==", "!=", "<=", ">=", "<", ">"};
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < expr.size(); ++i) {
    const char c = expr[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    if (depth != 0 || quoted) continue;
    for (const char* o : ops) {
      const size_t n = std::char_traits<char>::length(o);
      if (expr.compare(i, n, o) == 0) {
        lhs = trim(std::string_view(expr).substr(0, i));
        op = o;
        rhs = trim(std::string_view(expr).substr(i + n));
        return !lhs.empty() && !rhs.empty();
      }
    }
  }
  return false;
}

Value parseLiteral(const std::string& t) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string s;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      if (t[i] == '\\' && i + 2 < t.size() + 0) {
        const char n = t[++i];
        s += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        s += t[i];
      }
    }
    return Value::text(s);
  }
  if (t == "true") return Value::flag(true);
  if (t == "false") return Value::flag(false);
  if (t == "missing") return Value::missing();
  return numberOrText(t);
}

bool compare(const Value& a, const std::string& op, const Value& b) {
  using K = Value::Kind;
  auto ordered = [&](auto x, auto y) {
    if (op == "==") return x == y;
    if (op == "!=") return x != y;
    if (op == "<") return x < y;
    if (op == "<=") return x <= y;
    if (op == ">") return x > y;
    if (op == ">=") return x >= y;
    return false;
  };
  if (a.kind == K::Missing || b.kind == K::Missing) {
    const bool eq = (a.kind == K::Missing || (a.kind == K::Text && a.s == "missing")) &&
                    (b.kind == K::Missing || (b.kind == K::Text && b.s == "missing"));
    return op == "==" ? eq : op == "!=" ? !eq : false;
  }
  auto num = [](const Value& v) -> std::optional<double> {
    if (v.kind == K::Int || v.kind == K::Real) return v.d;
    if (v.kind == K::Bool) return v.b ? 1.0 : 0.0;
    return std::nullopt;
  };
  if (a.kind == K::Int && b.kind == K::Int) return ordered(a.i, b.i);
  if (a.kind == K::Bool && b.kind == K::Bool) return ordered(a.b, b.b);
  if (auto x = num(a))
    if (auto y = num(b)) return ordered(*x, *y);
  const std::string x = a.kind == K::Text ? a.s : a.show();
  const std::string y = b.kind == K::Text ? b.s : b.show();
  return ordered(x, y);
}

// --- runner ---

Runner::Runner(GameHost& host, int fps, std::ostream& out, std::ostream& err, RunnerHooks hooks)
    : host_(&host), fps_(fps > 0 && fps <= kMaxFps ? fps : 60), out_(out), err_(err), hooks_(std::move(hooks)),
      headless_(fps_) {}

int64_t Runner::maxFrames() const { return static_cast<int64_t>(kMaxWaitSeconds) * fps_; }

int64_t Runner::framesFor(double seconds) const { return std::llround(seconds * fps_); }

void Runner::advance(int64_t frames) {
  const float dt = 1.0f / static_cast<float>(fps_);
  // a closed window does not end the script: its expectations still decide; a signal
  // (Ctrl-C, a polite kill) does, between two frames
  for (int64_t i = 0; i < frames && !plat::quitRequested(); ++i) (void)host::step(*host_, frontEnd(), dt);
}

Exit Runner::fail(int line, const std::string& msg, Exit code) {
  err_ << scriptName_ << ":" << line << ": " << msg << "\n";
  return code;
}

eng::Component* Runner::controllerWith(const std::string& op) {
  eng::World& w = host_->world();
  eng::Component* persistent = nullptr;
  for (auto* o : w.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->hasOp(op)) continue;
      if (o->sceneId() == w.sceneId()) return c.get();
      if (!persistent) persistent = c.get();
    }
  }
  return persistent;
}

Value Runner::read(const std::string& lhs) {
  auto scope = host_->enter();
  eng::World& w = host_->world();
  if (lhs == "scene") return Value::text(w.sceneName());
  if (lhs == "time") return Value::real(w.time());
  if (lhs == "quit") return Value::flag(host_->quitRequested());
  if (lhs == "frame") return Value::integer(static_cast<int64_t>(w.frameCount()));
  // name.arg: what the game registered (record.gold, manager.saves, table.UserBoss.rows)
  if (const auto dot = lhs.find('.'); dot != std::string::npos && isName(lhs.substr(0, dot))) {
    if (const eng::Reader* r = w.probes().reader(lhs.substr(0, dot)))
      if (auto v = (*r)(w, lhs.substr(dot + 1))) return *v;
  }
  if (auto a = callArg(lhs, "active")) {
    eng::GameObject* o = findAny(w, *a);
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
  const auto paren = lhs.find('(');
  if (paren != std::string::npos && lhs.back() == ')') {
    if (const eng::Reader* r = w.probes().reader(lhs.substr(0, paren)))
      if (auto v = (*r)(w, lhs.substr(paren + 1, lhs.size() - paren - 2))) return *v;
  }
  return Value::missing();
}

std::optional<bool> Runner::evaluate(const std::string& expr, std::string& seen, std::string& error) {
  std::string lhs, op, rhs;
  if (!splitComparison(expr, lhs, op, rhs)) {
    error = "not a comparison: " + expr;
    return std::nullopt;
  }
  const Value a = read(lhs);
  seen = a.show();
  return compare(a, op, parseLiteral(rhs));
}

std::string Runner::dumpJson() {
  using nlohmann::ordered_json;
  auto scope = host_->enter();
  ordered_json j;
  eng::World& w = host_->world();
  j["time"] = w.time();
  j["frame"] = w.frameCount();
  // Texts from a record may hold any bytes: those that are no UTF-8 show as \xNN,
  // as `expect` shows them, and the line stays JSON.
  j["scene"] = eng::escapeBadBytes(w.sceneName());
  for (const auto& [name, section] : w.probes().sections()) {
    auto text = section(w);
    if (!text) continue;
    const std::string escaped = eng::escapeBadBytes(*text, "\\\\");
    ordered_json v = ordered_json::parse(escaped, nullptr, false);
    // A section that is no JSON at all is shown as its text.
    j[name] = v.is_discarded() ? ordered_json(eng::escapeBadBytes(*text)) : std::move(v);
  }
  ordered_json objs = ordered_json::array();
  for (auto* o : w.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* t = o->getComponent<eng::Text>();
    if (o->name.empty() && !t) continue;
    ordered_json e;
    e["name"] = eng::escapeBadBytes(o->name);
    if (t) e["text"] = eng::escapeBadBytes(t->text);
    if (auto* b = o->getComponent<eng::Button>()) e["interactable"] = b->interactable;
    objs.push_back(std::move(e));
  }
  j["objects"] = std::move(objs);
  return j.dump();
}

Exit Runner::runLine(const std::string& raw, int line) {
  std::string text = trim(raw);
  if (text.empty() || text[0] == '#') return Exit::Ok;
  const auto sp = text.find_first_of(" \t");
  const std::string cmd = text.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : trim(std::string_view(text).substr(sp));
  // before this game is made the running one: relaunch ends it
  if (cmd == "relaunch") {
    if (!hooks_.relaunch) return fail(line, "relaunch is not available here", Exit::CannotRun);
    GameHost* h = hooks_.relaunch();
    if (!h) return fail(line, "relaunch failed", Exit::CannotRun);
    host_ = h;
    return Exit::Ok;
  }
  auto scope = host_->enter();
  eng::World& w = host_->world();

  if (cmd == "wait") {
    auto s = asSeconds(rest);
    if (!s) return fail(line, "wait takes seconds " + kSecondsRange + ": " + eng::escapeBadBytes(rest), Exit::CannotRun);
    advance(framesFor(*s));
    return Exit::Ok;
  }
  if (cmd == "frames") {
    auto n = asInt(rest);
    if (!n || *n < 0 || *n > maxFrames())
      return fail(line, "frames takes a count from 0 to " + std::to_string(maxFrames()) + " (thirty days of game time): " +
                            eng::escapeBadBytes(rest),
                  Exit::CannotRun);
    advance(*n);
    return Exit::Ok;
  }
  if (cmd == "wait-until") {
    std::string expr = rest;
    double limit = 30;
    const auto last = rest.find_last_of(" \t");
    if (last != std::string::npos) {
      std::string l, o, r;
      const std::string word = trim(std::string_view(rest).substr(last));
      if (asReal(word) && splitComparison(trim(rest.substr(0, last)), l, o, r)) {
        auto s = asSeconds(word);
        if (!s)
          return fail(line, "wait-until takes seconds " + kSecondsRange + ": " + eng::escapeBadBytes(word),
                      Exit::CannotRun);
        expr = trim(rest.substr(0, last));
        limit = *s;
      }
    }
    const int64_t maxFrames = framesFor(limit);
    std::string seen, error;
    for (int64_t f = 0;; ++f) {
      auto ok = evaluate(expr, seen, error);
      if (!ok) return fail(line, error, Exit::CannotRun);
      if (*ok) return Exit::Ok;
      if (f >= maxFrames)
        return fail(line, "wait-until " + expr + " did not hold within " + std::to_string(limit) + " s (seen " + seen + ")",
                    Exit::ExpectationFailed);
      advance(1);
    }
  }
  if (cmd == "click" || cmd == "down" || cmd == "up") {
    eng::GameObject* o = w.find(rest, false);
    if (!o) {
      eng::GameObject* any = w.find(rest, true);
      return fail(line, cmd + " " + rest + ": " + (any ? "the object is inactive" : "no such object"), Exit::CannotRun);
    }
    auto* b = o->getComponent<eng::Button>();
    if (!b) return fail(line, cmd + " " + rest + ": the object is no button", Exit::CannotRun);
    // a button that is not interactable does nothing, as for a player
    if (cmd == "click") b->click();
    if (cmd == "down") b->press();
    if (cmd == "up") b->release(false);
    return Exit::Ok;
  }
  if (cmd == "call") {
    const auto s2 = rest.find_first_of(" \t");
    const std::string op = rest.substr(0, s2);
    const std::string arg = s2 == std::string::npos ? "" : trim(std::string_view(rest).substr(s2));
    if (op.empty()) return fail(line, "call needs an operation", Exit::CannotRun);
    eng::Component* c = controllerWith(op);
    if (!c) return fail(line, "call " + op + ": no live controller offers it", Exit::CannotRun);
    c->invoke(op, arg);
    return Exit::Ok;
  }
  if (cmd == "back") {
    w.pressBack();
    return Exit::Ok;
  }
  if (cmd == "pause" || cmd == "resume") {
    w.setPaused(cmd == "pause");
    return Exit::Ok;
  }
  if (cmd == "service") {
    const auto ws = words(rest);
    const eng::Writer* sw = w.probes().writer("service:" + (ws.empty() ? std::string() : ws[0]));
    if (ws.size() == 2 && sw) {
      if ((*sw)(w, "", ws[1])) return Exit::Ok;
      return fail(line, "service " + rest + ": unknown setting", Exit::CannotRun);
    }
    return fail(line, "unknown service switch: " + rest, Exit::CannotRun);
  }
  if (cmd == "set") {
    const auto s2 = rest.find_first_of(" \t");
    const std::string lhs = rest.substr(0, s2);
    const std::string val = s2 == std::string::npos ? "" : trim(std::string_view(rest).substr(s2));
    const auto dot = lhs.find('.');
    const eng::Writer* wr = dot == std::string::npos ? nullptr : w.probes().writer(lhs.substr(0, dot));
    if (!wr) return fail(line, "set takes record.FIELD VALUE", Exit::CannotRun);
    const Value v = parseLiteral(val);
    const std::string str = v.kind == Value::Kind::Text ? v.s : val;
    if (!(*wr)(w, lhs.substr(dot + 1), str)) return fail(line, "set " + lhs + ": cannot take " + val, Exit::CannotRun);
    return Exit::Ok;
  }
  if (cmd == "save") {
    if (const eng::Action* a = w.probes().action("save")) (*a)(w);
    return Exit::Ok;
  }
  if (cmd == "expect") {
    std::string seen, error;
    auto ok = evaluate(rest, seen, error);
    if (!ok) return fail(line, error, Exit::CannotRun);
    if (!*ok) return fail(line, "expect " + rest + " failed: seen " + seen, Exit::ExpectationFailed);
    return Exit::Ok;
  }
  if (cmd == "print") {
    if (rest.empty()) return fail(line, "print needs a left side to read", Exit::CannotRun);
    // At once: a driver reading the output knows the line before the next one runs.
    out_ << read(rest).show() << '\n' << std::flush;
    return Exit::Ok;
  }
  if (cmd == "dump") {
    out_ << dumpJson() << "\n";
    return Exit::Ok;
  }
  if (cmd == "screenshot") {
    if (rest.empty()) return fail(line, "screenshot needs a file", Exit::CannotRun);
    if (!hooks_.frontEnd) {
      eng::log("screenshot " + rest + ": no window in a headless run");
      return Exit::Ok;
    }
    if (!hooks_.frontEnd->screenshot(w, rest)) return fail(line, "screenshot " + rest + " could not be written", Exit::CannotRun);
    return Exit::Ok;
  }
  return fail(line, "unknown command: " + cmd, Exit::CannotRun);
}

Exit Runner::run(std::istream& script, const std::string& name) {
  scriptName_ = name;
  std::string text;
  int line = 0;
  while (std::getline(script, text)) {
    ++line;
    const Exit e = runLine(text, line);
    if (e != Exit::Ok) return e;
    if (plat::quitRequested()) return fail(line, "ended by a signal; the game closes with its record kept", Exit::CannotRun);
  }
  return Exit::Ok;
}

}  // namespace scenario
