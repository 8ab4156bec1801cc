// Float text where std::to_chars cannot: exact decimal arithmetic on digit strings.
// A float is m * 2^e; its value and the two bounds of the interval that reads back to
// it are whole numbers once scaled by 2^-e = 10^-e / 5^-e, so the shortest digits
// come from dropping decimal digits of three exact integers.
#include "engine/FloatChars.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace eng {
namespace portable {
namespace {

// A whole number as decimal digits, least significant first, no zeros on top.
using Digits = std::vector<std::uint8_t>;

Digits digitsOf(std::uint64_t v) {
  Digits d;
  while (v > 0) {
    d.push_back(static_cast<std::uint8_t>(v % 10));
    v /= 10;
  }
  return d;
}

void multiply(Digits& d, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (auto& digit : d) {
    const std::uint64_t x = digit * factor + carry;
    digit = static_cast<std::uint8_t>(x % 10);
    carry = x / 10;
  }
  while (carry > 0) {
    d.push_back(static_cast<std::uint8_t>(carry % 10));
    carry /= 10;
  }
}

// Times 2^k or 5^k, a few factors at a time.
void multiplyPower(Digits& d, unsigned base, int k) {
  const int step = base == 2 ? 30 : 13;
  const std::uint64_t full = base == 2 ? (std::uint64_t{1} << 30) : 1220703125u;
  for (; k >= step; k -= step) multiply(d, full);
  std::uint64_t rest = 1;
  for (int i = 0; i < k; ++i) rest *= base;
  if (rest > 1) multiply(d, rest);
}

void decrement(Digits& d) {
  for (auto& digit : d) {
    if (digit > 0) {
      --digit;
      break;
    }
    digit = 9;
  }
  while (!d.empty() && d.back() == 0) d.pop_back();
}

unsigned digitAt(const Digits& d, std::size_t i) { return i < d.size() ? d[i] : 0; }

// Compares a / 10^r with b / 10^r.
int compareDropped(const Digits& a, const Digits& b, std::size_t r) {
  const std::size_t top = std::max(a.size(), b.size());
  for (std::size_t i = top; i > r; --i) {
    const unsigned x = digitAt(a, i - 1), y = digitAt(b, i - 1);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Most significant first, without the r lowest digits.
std::string textOf(const Digits& d, std::size_t r) {
  std::string s;
  for (std::size_t i = d.size(); i > r; --i) s.push_back(static_cast<char>('0' + d[i - 1]));
  return s.empty() ? "0" : s;
}

// m * 2^e2 as exact digits and the power of ten they stand at.
Digits scaled(std::uint64_t m, int e2) {
  Digits d = digitsOf(m);
  multiplyPower(d, e2 >= 0 ? 2 : 5, e2 >= 0 ? e2 : -e2);
  return d;
}

struct Shortest {
  std::string digits;  // most significant first
  int exponent = 0;    // value = digits * 10^exponent
};

// Drops the r lowest digits.
Digits dropped(const Digits& d, std::size_t r) {
  if (r >= d.size()) return {};
  return Digits(d.begin() + static_cast<std::ptrdiff_t>(r), d.end());
}

// Whether the r lowest digits are all zero.
bool zerosBelow(const Digits& d, std::size_t r) {
  for (std::size_t i = 0; i < r && i < d.size(); ++i)
    if (d[i] != 0) return false;
  return true;
}

// The digits Ryu's shortest float conversion chooses, step for step, on exact
// numbers instead of its tables: within the rounding interval (its ends included
// when the mantissa is even), nearest to the value, ties to even.
Shortest shortestDigits(std::uint32_t bits) {
  const std::uint32_t mantissa = bits & 0x7FFFFFu;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  std::uint32_t m2 = 0;
  int e2 = 0;
  if (biased == 0) {
    m2 = mantissa;
    e2 = 1 - 127 - 23 - 2;
  } else {
    m2 = mantissa | (1u << 23);
    e2 = static_cast<int>(biased) - 127 - 23 - 2;
  }
  const bool acceptBounds = (m2 & 1) == 0;
  const std::uint32_t mv = 4 * m2;
  const std::uint32_t mp = 4 * m2 + 2;
  // the gap below is half as wide where the exponent steps down
  const std::uint32_t mmShift = (mantissa != 0 || biased <= 1) ? 1 : 0;
  const std::uint32_t mm = 4 * m2 - 1 - mmShift;

  // The three numbers exactly, at 10^0 (e2 >= 0) or 10^e2; Ryu starts q digits up.
  const Digits exactR = scaled(mv, e2), exactP = scaled(mp, e2), exactM = scaled(mm, e2);
  const std::size_t q = e2 >= 0 ? static_cast<std::size_t>((e2 * 78913) >> 18)
                                : static_cast<std::size_t>((-e2 * 732923) >> 20);
  const int e10 = e2 >= 0 ? static_cast<int>(q) : static_cast<int>(q) + e2;
  Digits vr = dropped(exactR, q), vp = dropped(exactP, q), vm = dropped(exactM, q);
  bool vmIsTrailingZeros = false;
  bool vrIsTrailingZeros = false;
  unsigned lastRemovedDigit = 0;
  if (q != 0) {
    Digits vpLess = vp;
    decrement(vpLess);
    if (compareDropped(vpLess, vm, 1) <= 0) lastRemovedDigit = digitAt(exactR, q - 1);
  }
  if (e2 >= 0) {
    if (q <= 9) {
      if (mv % 5 == 0) {
        vrIsTrailingZeros = zerosBelow(exactR, q);
      } else if (acceptBounds) {
        vmIsTrailingZeros = zerosBelow(exactM, q);
      } else if (zerosBelow(exactP, q)) {
        decrement(vp);
      }
    }
  } else if (q <= 1) {
    vrIsTrailingZeros = true;
    if (acceptBounds) {
      vmIsTrailingZeros = mmShift == 1;
    } else {
      decrement(vp);
    }
  } else if (q < 31) {
    vrIsTrailingZeros = (mv & ((1u << (q - 1)) - 1)) == 0;
  }

  std::size_t r = 0;
  while (compareDropped(vp, vm, r + 1) > 0) {
    vmIsTrailingZeros = vmIsTrailingZeros && digitAt(vm, r) == 0;
    vrIsTrailingZeros = vrIsTrailingZeros && lastRemovedDigit == 0;
    lastRemovedDigit = digitAt(vr, r);
    ++r;
  }
  if (vmIsTrailingZeros) {
    while (r < vm.size() && digitAt(vm, r) == 0) {
      vrIsTrailingZeros = vrIsTrailingZeros && lastRemovedDigit == 0;
      lastRemovedDigit = digitAt(vr, r);
      ++r;
    }
  }
  if (vrIsTrailingZeros && lastRemovedDigit == 5 && digitAt(vr, r) % 2 == 0) lastRemovedDigit = 4;
  const bool atLowerEnd = compareDropped(vr, vm, r) == 0;
  const bool up = (atLowerEnd && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5;
  Digits out = dropped(vr, r);
  if (up) {
    std::size_t i = 0;
    while (i < out.size() && out[i] == 9) out[i++] = 0;
    if (i == out.size()) out.push_back(1);
    else ++out[i];
  }
  Shortest s;
  s.exponent = e10 + static_cast<int>(r);
  s.digits = textOf(out, 0);
  return s;
}

}  // namespace

ExactDigits exactDigits(double value) {
  ExactDigits out;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return out;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = biased == 0 ? mantissa : mantissa | (std::uint64_t{1} << 52);
  const int e2 = (biased == 0 ? 1 : biased) - 1023 - 52;
  const Digits d = scaled(m, e2);
  std::size_t zeros = 0;
  while (zeros < d.size() && d[zeros] == 0) ++zeros;
  out.digits = textOf(d, zeros);
  out.exponent = static_cast<int>(d.size()) - 1 + (e2 >= 0 ? 0 : e2);
  return out;
}

std::string shortestText(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::string out = (bits >> 31) ? "-" : "";
  if (std::isnan(value)) return out + "nan";
  if (std::isinf(value)) return out + "inf";
  if (value == 0) return out + "0";
  const Shortest s = shortestDigits(bits);
  const int n = static_cast<int>(s.digits.size());
  // fixed notation where it is no longer than scientific (fixed on a tie)
  const int lowest = n == 1 ? -3 : -(n + 3);
  const int highest = n == 1 ? 4 : 5;
  if (s.exponent >= lowest && s.exponent <= highest) {
    if (s.exponent >= 0) {
      // a whole number: every digit of the float, as printf's fixed notation has it
      const ExactDigits whole = exactDigits(value);
      return out + whole.digits + std::string(static_cast<std::size_t>(whole.exponent + 1) - whole.digits.size(), '0');
    }
    const int point = n + s.exponent;
    if (point > 0) return out + s.digits.substr(0, static_cast<std::size_t>(point)) + "." +
                          s.digits.substr(static_cast<std::size_t>(point));
    return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + s.digits;
  }
  out += s.digits[0];
  if (n > 1) out += "." + s.digits.substr(1);
  const int e = s.exponent + n - 1;
  out += e < 0 ? "e-" : "e+";
  const int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether [p, last) starts with `word` in any case.
bool startsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || lowerCase(*p) != *word) return false;
  return true;
}

// The length of the number at the start of [first, last) as from_chars reads it in
// the general format (0 when there is none), and whether a digit other than 0 is in
// its mantissa (for telling an underflow from a zero).
struct Scan {
  std::size_t length = 0;
  bool nonZero = false;
  bool special = false;  // inf, infinity or nan
};

Scan scanNumber(const char* first, const char* last) {
  Scan s;
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (startsWithWord(p, last, "inf")) {
    p += startsWithWord(p, last, "infinity") ? 8 : 3;
    s.length = static_cast<std::size_t>(p - first);
    s.special = true;
    return s;
  }
  if (startsWithWord(p, last, "nan")) {
    p += 3;
    // nan(chars) when the brackets close over letters, digits and underscores
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    s.length = static_cast<std::size_t>(p - first);
    s.special = true;
    return s;
  }
  bool digits = false;
  for (; p != last && *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    s.nonZero = s.nonZero || *p != '0';
  }
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
      digits = true;
      s.nonZero = s.nonZero || *p != '0';
    }
  }
  if (!digits) return Scan{};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && *q >= '0' && *q <= '9') {
      while (q != last && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  s.length = static_cast<std::size_t>(p - first);
  return s;
}

template <class T>
std::from_chars_result readNumber(const char* first, const char* last, T& value) {
  const Scan s = scanNumber(first, last);
  if (s.length == 0) return {first, std::errc::invalid_argument};
  // strtod reads the C locale's numbers; the scan above has refused everything else
  // it would take (spaces, '+', hexadecimal)
  const std::string text(first, s.length);
  const T v = [&] {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(text.c_str(), nullptr);
    else return std::strtod(text.c_str(), nullptr);
  }();
  const char* end = first + s.length;
  if (!s.special && (std::isinf(v) || (v == 0 && s.nonZero))) return {end, std::errc::result_out_of_range};
  value = v;
  return {end, std::errc{}};
}

}  // namespace

std::from_chars_result readChars(const char* first, const char* last, float& value) {
  return readNumber(first, last, value);
}

std::from_chars_result readChars(const char* first, const char* last, double& value) {
  return readNumber(first, last, value);
}

}  // namespace portable

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::string shortestText(float value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

ExactDigits exactDigits(double value) {
  ExactDigits out;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return out;
  // 767 significant digits hold any double exactly
  char buf[800];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 770);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (sci[i] != '.') out.digits.push_back(sci[i]);
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), out.exponent);
  return out;
}

std::from_chars_result readChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::from_chars_result readChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::string shortestText(float value) { return portable::shortestText(value); }
ExactDigits exactDigits(double value) { return portable::exactDigits(value); }
std::from_chars_result readChars(const char* first, const char* last, float& value) {
  return portable::readChars(first, last, value);
}
std::from_chars_result readChars(const char* first, const char* last, double& value) {
  return portable::readChars(first, last, value);
}

#endif

}  // namespace eng
