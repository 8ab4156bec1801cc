// Reading a script line: commands and their arguments, comparisons and literals.
#include "headless/ScenarioLine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/FloatChars.h"
#include "engine/Utf8.h"

namespace scenario {

namespace {

// Gives back a string of its own rather than a view, so callers can pass a temporary such as
// `rest.substr(0, last)` and keep the result. Text of nothing but spaces comes back empty. The
// cast matters for UTF-8: `std::isspace` is undefined for the negative values a plain `char` may
// hold.
std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The whole text must be one decimal integer: `12x`, `+5` and `1.5` give nothing, and neither does
// a number too large for 64 bits.
std::optional<int64_t> asInt(std::string_view s) {
  int64_t v = 0;
  if (s.empty()) return std::nullopt;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Also takes the whole text or nothing. A result may still be nan or infinite, so callers that
// need a usable number test `std::isfinite` themselves.
std::optional<double> asReal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto r = eng::readChars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Seconds of game time for `wait` and `wait-until`: a finite number from 0 to
// kMaxWaitSeconds; nan, inf and the like name no time at all.
std::optional<double> asSeconds(std::string_view s) {
  auto v = asReal(s);
  // The finite test can't be dropped in favour of the two bounds: nan compares false with both and
  // would pass.
  if (!v || !std::isfinite(*v) || *v < 0 || *v > kMaxWaitSeconds) return std::nullopt;
  return v;
}

std::string secondsRange() {
  return "from 0 to " + std::to_string(static_cast<int64_t>(kMaxWaitSeconds)) + " (thirty days of game time)";
}

// The text of a "quoted text" that starts `s` (\n, \t and \X for X), and where it ends
// (one past its closing quote); nothing when `s` holds no closed one.
std::optional<std::pair<std::string, size_t>> leadingQuoted(std::string_view s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string text;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') return std::pair<std::string, size_t>(std::move(text), i + 1);
    if (c == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      text += n == 'n' ? '\n' : n == 't' ? '\t' : n;
    } else {
      text += c;
    }
  }
  return std::nullopt;
}

// `s` as a name: a "quoted text" that is all of it gives its text (a name with
// spaces, quotes or line breaks, as a script made from a recording writes it);
// anything else is the name as written.
std::string nameOf(const std::string& s) {
  if (auto q = leadingQuoted(s); q && q->second == s.size()) return std::move(q->first);
  return s;
}

// Integer first, so whole numbers stay exact. 9223372036854775808 is one past the 64-bit range, so
// it fails as an integer and is read as a real.
Value numberOrText(const std::string& s) {
  if (auto i = asInt(s)) return Value::integer(*i);
  if (auto d = asReal(s)) return Value::real(*d);
  return Value::text(s);
}

}  // namespace

// Splits at the leftmost operator that stands outside quotes, parentheses and brackets:
// `list[a==b] > 3` splits at `>`, because the depth is 1 at `==`. The three outputs are written as
// soon as an operator is found, even when an empty side then makes the result false.
bool splitComparison(const std::string& expr, std::string& lhs, std::string& op, std::string& rhs) {
  static const char* const ops[] = {"==", "!=", "<=", ">=", "<", ">"};
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < expr.size(); ++i) {
    const char c = expr[i];
    if (quoted) {
      // Steps over the escaped character, so `\"` does not end the quoted part.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    if (depth != 0 || quoted) continue;
    // The two-character operators come first in the table. For `gold <= 5`, trying `<` first would
    // leave `= 5` as the right side.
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

// Quotes are looked at before anything else, so `"5"` and `"true"` stay texts while the bare words
// become a number and a flag. Never fails: what is nothing else is a text, the empty string
// included.
Value parseLiteral(const std::string& t) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string s;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      // The character after a backslash counts as escaped only if it is not the closing quote. In
      // `"a\"` the size is 4 and the backslash is at 2, so 2 + 2 < 4 fails and the backslash is
      // kept as it is.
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

// Picks the common ground for the two kinds in order: missing, exact integers, flags, numbers as
// doubles, and last text. An unknown operator gives false.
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
  // A missing value equals only another missing one or the text `missing`. Ordering operators are
  // false here, so `<` and `>=` can both fail for the same pair.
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
  // Integers are compared before the doubles below, which cannot tell 9007199254740993 from
  // 9007199254740992.
  if (a.kind == K::Int && b.kind == K::Int) return ordered(a.i, b.i);
  if (a.kind == K::Bool && b.kind == K::Bool) return ordered(a.b, b.b);
  if (auto x = num(a))
    if (auto y = num(b)) return ordered(*x, *y);
  // Reached when at least one side is no number or flag. The order is then by characters: text
  // `10` is less than text `9`.
  const std::string x = a.kind == K::Text ? a.s : a.show();
  const std::string y = b.kind == K::Text ? b.s : b.show();
  return ordered(x, y);
}

std::optional<Line> parseLine(std::string_view raw, int fps, std::string* error) {
  if (fps <= 0 || fps > kMaxFps) fps = 60;
  using K = Line::Kind;
  Line l;
  const std::string text = trim(raw);
  if (text.empty() || text[0] == '#') return l;
  const auto sp = text.find_first_of(" \t");
  l.command = text.substr(0, sp);
  l.rest = sp == std::string::npos ? "" : trim(std::string_view(text).substr(sp));
  const std::string& cmd = l.command;
  const std::string& rest = l.rest;
  auto refuse = [&](const std::string& why) -> std::optional<Line> {
    *error = eng::escapeBadBytes(why);
    return std::nullopt;
  };
  auto framesFor = [&](double seconds) { return static_cast<int64_t>(std::llround(seconds * fps)); };
  // The first word of `s`, and what follows it trimmed.
  auto split = [](const std::string& s) {
    const auto at = s.find_first_of(" \t");
    return std::pair<std::string, std::string>(s.substr(0, at),
                                               at == std::string::npos ? "" : trim(std::string_view(s).substr(at)));
  };
  // The same for a name: a "quoted text" followed by a space or the end is one word.
  auto splitName = [&split](const std::string& s) {
    if (auto q = leadingQuoted(s); q && (q->second == s.size() || s[q->second] == ' ' || s[q->second] == '\t'))
      return std::pair<std::string, std::string>(std::move(q->first), trim(std::string_view(s).substr(q->second)));
    return split(s);
  };

  if (cmd == "wait") {
    auto s = asSeconds(rest);
    if (!s) return refuse("wait takes seconds " + secondsRange() + ": " + rest);
    l.kind = K::Wait;
    l.seconds = *s;
    l.frames = framesFor(*s);
    return l;
  }
  // thirty days' frames at the run's rate: however short each frame, one line cannot
  // run for more frames than a wait of thirty days would
  const int64_t mostFrames = static_cast<int64_t>(kMaxWaitSeconds) * fps;
  if (cmd == "frames") {
    const int64_t most = mostFrames;
    auto n = asInt(rest);
    if (!n || *n < 0 || *n > most)
      return refuse("frames takes a count from 0 to " + std::to_string(most) + " (thirty days of game time): " + rest);
    l.kind = K::Frames;
    l.frames = *n;
    return l;
  }
  if (cmd == "wait-until") {
    std::string expr = rest;
    double limit = 30;
    const auto last = rest.find_last_of(" \t");
    if (last != std::string::npos) {
      std::string a, o, b;
      const std::string word = trim(std::string_view(rest).substr(last));
      if (asReal(word) && splitComparison(trim(rest.substr(0, last)), a, o, b)) {
        auto s = asSeconds(word);
        if (!s) return refuse("wait-until takes seconds " + secondsRange() + ": " + word);
        expr = trim(rest.substr(0, last));
        limit = *s;
      }
    }
    Comparison& c = l.comparison;
    if (!splitComparison(expr, c.lhs, c.op, c.rhs)) return refuse("not a comparison: " + expr);
    l.kind = K::WaitUntil;
    l.target = expr;
    l.value = parseLiteral(c.rhs);
    l.seconds = limit;
    l.frames = framesFor(limit);
    return l;
  }
  if (cmd == "expect") {
    Comparison& c = l.comparison;
    if (!splitComparison(rest, c.lhs, c.op, c.rhs)) return refuse("not a comparison: " + rest);
    l.kind = K::Expect;
    l.value = parseLiteral(c.rhs);
    return l;
  }
  if (cmd == "click" || cmd == "down" || cmd == "up") {
    l.target = nameOf(rest);
    if (l.target.empty()) return refuse(cmd + " needs the name of a button");
    l.kind = cmd == "click" ? K::Click : cmd == "down" ? K::Down : K::Up;
    return l;
  }
  if (cmd == "call") {
    std::tie(l.target, l.argument) = splitName(rest);
    if (l.target.empty()) return refuse("call needs an operation");
    l.argument = nameOf(l.argument);
    l.kind = K::Call;
    return l;
  }
  if (cmd == "service") {
    std::string more;
    std::tie(l.target, more) = splitName(rest);
    std::tie(l.argument, more) = splitName(more);
    if (l.target.empty() || l.argument.empty() || !more.empty()) return refuse("unknown service switch: " + rest);
    l.kind = K::Service;
    return l;
  }
  if (cmd == "set") {
    std::tie(l.target, l.argument) = splitName(rest);
    const auto dot = l.target.find('.');
    if (dot == std::string::npos || dot == 0) return refuse("set takes record.FIELD VALUE");
    l.kind = K::Set;
    l.value = parseLiteral(l.argument);
    return l;
  }
  if (cmd == "print") {
    if (rest.empty()) return refuse("print needs a left side to read");
    l.kind = K::Print;
    l.target = rest;
    return l;
  }
  if (cmd == "screenshot") {
    if (rest.empty()) return refuse("screenshot needs a file");
    l.kind = K::Screenshot;
    l.target = rest;
    return l;
  }
  if (cmd == "step") {
    const auto [first, more] = split(rest);
    auto secs = asReal(first);
    if (!secs || !std::isfinite(*secs) || *secs < 0 || *secs > kMaxStepSeconds)
      return refuse("step takes the seconds of one frame, from 0 to 1, and a count: " + rest);
    int64_t n = 1;
    if (!more.empty()) {
      auto c = asInt(more);
      if (!c || *c < 0 || *c > mostFrames || static_cast<double>(*c) * *secs > kMaxWaitSeconds)
        return refuse("step takes a count of frames from 0 to " + std::to_string(mostFrames) +
                      ", up to thirty days of game time: " + rest);
      n = *c;
    }
    l.kind = K::Step;
    l.seconds = *secs;
    l.frames = n;
    return l;
  }
  if (cmd == "touch" || cmd == "scroll") {
    std::string words = rest;
    if (cmd == "touch") {
      std::tie(l.target, words) = split(rest);
      if (l.target != "down" && l.target != "move" && l.target != "up")
        return refuse("touch takes down, move or up and a canvas point X Y: " + rest);
    }
    double v[3] = {0, 0, 0};
    const int want = cmd == "touch" ? 2 : 3;
    for (int i = 0; i < want; ++i) {
      auto [word, after] = split(words);
      auto r = asReal(word);
      if (!r || !std::isfinite(*r) || std::fabs(*r) > kMaxPoint)
        return refuse(cmd + (cmd == "touch" ? " takes a canvas point X Y" : " takes a canvas point X Y and a distance") +
                      ", finite numbers: " + rest);
      v[i] = *r;
      words = after;
    }
    if (!words.empty()) return refuse(cmd + ": more than it takes: " + rest);
    l.kind = cmd == "touch" ? K::Touch : K::Scroll;
    l.x = static_cast<float>(v[0]);
    l.y = static_cast<float>(v[1]);
    l.amount = static_cast<float>(v[2]);
    return l;
  }
  if (cmd == "store") {
    std::tie(l.target, l.argument) = splitName(rest);
    if (l.target.empty() || l.argument.empty()) return refuse("store takes a key and a \"quoted text\"");
    l.kind = K::Store;
    l.value = parseLiteral(l.argument);
    if (l.value.kind != Value::Kind::Text || l.argument.front() != '"') return refuse("store takes a key and a \"quoted text\"");
    return l;
  }
  if (cmd == "answer") {
    std::tie(l.target, l.argument) = split(rest);
    if (l.target.empty() || l.argument.empty()) return refuse("answer takes a kind and the answer as JSON");
    l.kind = K::Answer;
    return l;
  }
  static const std::pair<const char*, K> plain[] = {{"back", K::Back},     {"pause", K::Pause},
                                                    {"resume", K::Resume}, {"save", K::Save},
                                                    {"relaunch", K::Relaunch}, {"dump", K::Dump}};
  for (const auto& [name, kind] : plain)
    if (cmd == name) {
      l.kind = kind;
      return l;
    }
  return refuse("unknown command: " + cmd);
}

}  // namespace scenario
