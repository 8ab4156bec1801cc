// UTF-8 checks shared by every reader of outside text (records, cloud bytes, names).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace eng {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at s[at], with its
// code point in *cp; 0 when the byte there starts none (a stray continuation byte, a
// cut-off sequence, an overlong form, a UTF-16 surrogate or a value past U+10FFFF).
[[nodiscard]] inline size_t utf8Sequence(std::string_view s, size_t at, uint32_t* cp = nullptr) noexcept {
  if (at >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) {
    if (cp) *cp = c;
    return 1;
  }
  size_t more = 0;
  uint32_t v = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
    v = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    v = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    v = c & 0x07u;
  } else {
    return 0;
  }
  if (s.size() - at <= more) return 0;
  for (size_t k = 1; k <= more; ++k) {
    const auto d = static_cast<unsigned char>(s[at + k]);
    if ((d & 0xC0u) != 0x80u) return 0;
    v = (v << 6) | (d & 0x3Fu);
  }
  if ((more == 2 && v < 0x800) || (more == 3 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  if (cp) *cp = v;
  return more + 1;
}

// `s` with every byte that starts no well-formed sequence written as \xNN, so that
// any text (a record read from outside, say) can be shown and written as JSON.
// `backslash` is what stands for the backslash: "\\\\" when the bytes are JSON text,
// where the escape must land inside a string as a backslash of its own.
[[nodiscard]] inline std::string escapeBadBytes(std::string_view s, std::string_view backslash = "\\") {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8Sequence(s, i);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(s[i]));
    out.append(backslash).append("x").append(hex);
    ++i;
  }
  return out;
}

}  // namespace eng
