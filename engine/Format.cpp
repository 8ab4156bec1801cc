// Number texts: grouping, rounding to whole numbers, the general float form and the
// strict number readers.
#include "engine/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/FloatChars.h"
#include "engine/StdBit.h"

namespace eng {
namespace {

// Inserts a comma between each group of three digits, counting from the right.
std::string groupDigits(std::string_view digits, bool negative) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) out.push_back('-');
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Digits of |value|; the magnitude goes through uint64_t so INT64_MIN has one.
std::string magnitudeDigits(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude);
  return std::string(buf.data(), res.ptr);
}

std::string nonFiniteText(double value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

// Rounds halves away from zero and returns the digits of the magnitude (every digit,
// also past 2^63) and whether the result is below zero. A zero result is unsigned.
std::pair<std::string, bool> roundedDigits(double value) {
  const double rounded = std::round(value);
  const bool negative = rounded < 0;
  const double magnitude = std::fabs(rounded);
  if (magnitude < 18446744073709551616.0) {
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<uint64_t>(magnitude));
    return {std::string(buf.data(), res.ptr), negative};
  }
  const ExactDigits whole = exactDigits(magnitude);
  return {whole.digits + std::string(static_cast<size_t>(whole.exponent + 1) - whole.digits.size(), '0'), negative};
}

}  // namespace

std::string formatGrouped(int64_t value) {
  return groupDigits(magnitudeDigits(value), value < 0);
}

std::string formatShort(int64_t value, ShortUnits units) {
  struct Unit {
    int digits;  // the power of ten it stands for
    const char* name;
  };
  static constexpr Unit korean[] = {{16, "경"}, {12, "조"}, {8, "억"}, {4, "만"}};
  static constexpr Unit english[] = {{18, "Qi"}, {15, "Qa"}, {12, "T"}, {9, "B"}, {6, "M"}, {3, "K"}};
  const std::string digits = magnitudeDigits(value);
  const auto pick = [&](auto& table) -> const Unit* {
    for (const Unit& u : table)
      if (static_cast<int>(digits.size()) > u.digits) return &u;
    return nullptr;
  };
  const Unit* unit = units == ShortUnits::Korean ? pick(korean) : pick(english);
  if (unit == nullptr) return formatGrouped(value);
  const std::string_view whole(digits.data(), digits.size() - static_cast<std::size_t>(unit->digits));
  std::string text = groupDigits(whole, value < 0);
  // Three significant digits in all: what the whole part leaves goes after the point,
  // without trailing zeros.
  const std::size_t shown = whole.size() >= 3 ? 0 : 3 - whole.size();
  std::string fraction = digits.substr(whole.size(), shown);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text + unit->name;
}

std::string formatN0(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  const auto [digits, negative] = roundedDigits(value);
  return groupDigits(digits, negative);
}

std::string format0(double value) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  auto [digits, negative] = roundedDigits(value);
  return negative ? "-" + digits : digits;
}

namespace {

std::string generalText(float value) {
  constexpr int kDigits = 7;
  if (!std::isfinite(value)) return nonFiniteText(value);
  if (value == 0.0f) return "0";

  // The exact decimal expansion of a float has at most 112 significant digits, so the
  // rounding below is exact. Only the eighth digit decides it.
  const ExactDigits exact = exactDigits(static_cast<double>(value));
  int exponent = exact.exponent;
  std::string digits = exact.digits.substr(0, kDigits);
  const char eighth = exact.digits.size() > kDigits ? exact.digits[kDigits] : '0';
  if (digits.size() < kDigits) digits.resize(kDigits, '0');
  // The expansion is exact: a digit of 5 or more after the seventh is at least half.
  if (eighth >= '5') {
    int i = kDigits - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
      digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (value < 0) out.push_back('-');
  if (exponent > -5 && exponent < kDigits) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      const size_t intLen = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= intLen) {
        out += digits;
        out.append(intLen - digits.size(), '0');
      } else {
        out.append(digits, 0, intLen);
        out.push_back('.');
        out.append(digits, intLen, std::string::npos);
      }
    }
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
  }
  out.push_back('E');
  out.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out.push_back('0');
  out += std::to_string(magnitude);
  return out;
}

}  // namespace

std::string formatGeneral(float value) {
  // Screens write the same few values every frame (a price, a level, a rate): the
  // last texts are kept by the value's bits, per thread.
  struct Kept {
    uint32_t bits = 0;
    bool used = false;
    std::string text;
  };
  thread_local std::array<Kept, 64> kept{};
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  Kept& k = kept[(bits ^ (bits >> 11) ^ (bits >> 23)) & 63u];
  if (!k.used || k.bits != bits) {
    k.text = generalText(value);
    k.bits = bits;
    k.used = true;
  }
  return k.text;
}

std::string formatInt(int64_t value) {
  std::array<char, 24> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), res.ptr);
}

std::string formatRoundTrip(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return shortestText(value);
}

namespace {

template <class Int>
std::optional<Int> parseInteger(std::string_view text) noexcept {
  // from_chars takes '-' but not '+'; a '+' before another sign stays refused.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  Int value{};
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int64_t> parseInt64(std::string_view text) noexcept {
  return parseInteger<int64_t>(text);
}

std::optional<int32_t> parseInt32(std::string_view text) noexcept {
  return parseInteger<int32_t>(text);
}

std::optional<float> parseFloat(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars would take these words; a number read from a file or a save never is one.
  for (const char c : text) {
    if (c == 'n' || c == 'N' || c == 'i' || c == 'I' || c == 'x' || c == 'X') return std::nullopt;
  }
  const char* const first = text.data();
  const char* const last = text.data() + text.size();
  float value = 0.0f;
  const auto res = readChars(first, last, value);
  if (res.ptr != last) return std::nullopt;
  if (res.ec == std::errc{}) return value;
  if (res.ec != std::errc::result_out_of_range) return std::nullopt;
  // Out of range is either an overflow (refused) or an underflow, which IEEE rounding
  // takes to a zero of the same sign; the exact decimal tells them apart.
  const auto decimal = parseDecimal(text);
  if (!decimal || decimal->pointExponent > 0) return std::nullopt;
  return decimal->negative ? -0.0f : 0.0f;
}

std::optional<Decimal> parseDecimal(std::string_view text) {
  Decimal out;
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    out.negative = text[i] == '-';
    ++i;
  }
  bool anyDigit = false;
  // Digits before the point move the point right; zeros right after it move it left.
  int64_t pointExponent = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    if (out.digits.empty() && text[i] == '0') continue;
    out.digits.push_back(text[i]);
    ++pointExponent;
  }
  if (i < n && text[i] == '.') {
    ++i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      anyDigit = true;
      if (out.digits.empty() && text[i] == '0') {
        --pointExponent;
        continue;
      }
      out.digits.push_back(text[i]);
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    if (i >= n) return std::nullopt;
    // Saturate far beyond any float or 64-bit range instead of overflowing.
    constexpr int64_t kCap = int64_t{1} << 40;
    int64_t exponent = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = std::min<int64_t>(kCap, exponent * 10 + (text[i] - '0'));
    }
    if (i < n) return std::nullopt;
    pointExponent += expNegative ? -exponent : exponent;
  }
  if (i != n) return std::nullopt;
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back();
  out.pointExponent = out.digits.empty() ? 0 : pointExponent;
  return out;
}

std::optional<int64_t> parseIntegralDecimal(std::string_view text) {
  const auto decimal = parseDecimal(text);
  if (!decimal) return std::nullopt;
  if (decimal->digits.empty()) return int64_t{0};
  const int64_t width = decimal->pointExponent;
  // A fraction is left, or more than 19 digits can never fit.
  if (width < static_cast<int64_t>(decimal->digits.size()) || width > 19) return std::nullopt;
  uint64_t magnitude = 0;
  for (int64_t k = 0; k < width; ++k) {
    const size_t index = static_cast<size_t>(k);
    const unsigned digit =
        index < decimal->digits.size() ? static_cast<unsigned>(decimal->digits[index] - '0') : 0u;
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (decimal->negative) {
    if (magnitude > kMaxPositive + 1) return std::nullopt;
    // -(magnitude - 1) - 1 reaches INT64_MIN without leaving the range on the way.
    if (magnitude == 0) return 0;
    return -static_cast<int64_t>(magnitude - 1) - 1;
  }
  if (magnitude > kMaxPositive) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

}  // namespace eng
