// Floating-point numbers to and from text with std::to_chars / std::from_chars
// results, also where the standard library lacks their floating-point overloads (the
// browser build's libc++). There the routines of `portable` stand in; they give the
// same bytes as the desktop's std::to_chars, which a table test checks on the desktop.
#pragma once
#include <charconv>
#include <string>
#include <system_error>

namespace eng {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
inline constexpr bool kStdFloatChars = true;
#else
inline constexpr bool kStdFloatChars = false;
#endif

// Every significant digit of a finite value's magnitude, exactly (a float has at
// most 112, a double at most 767): `digits` without leading or trailing zeros, and
// `exponent` the power of ten of the first one (0.0625 -> "625", -2). A zero has
// no digits and exponent 0.
struct ExactDigits {
  std::string digits;
  int exponent = 0;
};

// std::to_chars(first, last, value): the shortest text that reads back to `value`
// (nearest to it among those, ties to even), in fixed or scientific notation,
// whichever is shorter (fixed on a tie), a whole number in fixed notation written
// out exactly; "inf", "-inf", "nan", "-nan".
[[nodiscard]] std::string shortestText(float value);
// The exact decimal expansion of a finite value.
[[nodiscard]] ExactDigits exactDigits(double value);
// std::from_chars(first, last, value) in the general format: an optional '-', then
// digits with an optional point and exponent, or inf, infinity or nan (any case, nan
// with an optional (chars)). Out of range (the nearest value would be infinite, or
// zero for digits that are not all zero) leaves `value` as it was.
std::from_chars_result readChars(const char* first, const char* last, float& value);
std::from_chars_result readChars(const char* first, const char* last, double& value);

// The routines that stand in where the standard library has none; always built so
// that the desktop's tests compare them with std::to_chars and std::from_chars.
namespace portable {
[[nodiscard]] std::string shortestText(float value);
[[nodiscard]] ExactDigits exactDigits(double value);
std::from_chars_result readChars(const char* first, const char* last, float& value);
std::from_chars_result readChars(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace eng
