// Probe values and the registry.
#include "engine/Probes.h"

#include <cstdio>
#include <sstream>

#include "engine/Utf8.h"

namespace eng {
namespace {

// A JSON string as a JSON writer gives it (short escapes for \b \f \n \r \t, \u00xx
// for other control characters, UTF-8 kept as it is); a byte that starts no UTF-8
// sequence shows as \xNN so that the text can always be shown.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  char buf[8];
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = utf8Sequence(s, i);
    if (n == 0) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

}  // namespace

ProbeValue ProbeValue::integer(int64_t v) {
  ProbeValue x;
  x.kind = Kind::Int;
  x.i = v;
  x.d = static_cast<double>(v);
  return x;
}
ProbeValue ProbeValue::real(double v) {
  ProbeValue x;
  x.kind = Kind::Real;
  x.d = v;
  return x;
}
ProbeValue ProbeValue::flag(bool v) {
  ProbeValue x;
  x.kind = Kind::Bool;
  x.b = v;
  return x;
}
ProbeValue ProbeValue::text(std::string v) {
  ProbeValue x;
  x.kind = Kind::Text;
  x.s = std::move(v);
  return x;
}
ProbeValue ProbeValue::missing() { return ProbeValue{}; }

std::string ProbeValue::show() const {
  switch (kind) {
    case Kind::Int: return std::to_string(i);
    case Kind::Real: {
      std::ostringstream o;
      o.precision(9);
      o << d;
      return o.str();
    }
    case Kind::Bool: return b ? "true" : "false";
    // a kept-aside record may hold any bytes: those that are no UTF-8 show as \xNN
    case Kind::Text: return quoted(s);
    case Kind::Missing: return "missing";
  }
  return "";
}

void Probes::addSection(std::string name, Section s) {
  for (auto& [n, sec] : sections_)
    if (n == name) {
      sec = std::move(s);
      return;
    }
  sections_.emplace_back(std::move(name), std::move(s));
}

}  // namespace eng
