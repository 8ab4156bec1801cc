// Number texts shown on screen ("#,##0", "N0", "0", the general float form) and the
// strict readers and round-trip writer used for saved and tabled numbers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// "#,##0" and "#,###0": thousands grouped with commas, at least one digit, a leading
// '-' for negative numbers. INT64_MIN is safe.
[[nodiscard]] std::string formatGrouped(int64_t value);

// "N0": rounded to a whole number, halves away from zero, then grouped like
// formatGrouped. Works on the exact binary value, so 0.49999999999999994 gives "0".
// A result of zero never carries a sign ("-0.4" gives "0"). Doubles beyond the
// 64-bit range keep every digit. NaN gives "NaN", infinities "Infinity"/"-Infinity".
[[nodiscard]] std::string formatN0(double value);

// "0": rounded like formatN0, without grouping.
[[nodiscard]] std::string format0(double value);

// The general form of a 32-bit float: at most 7 significant digits (the exact value
// rounded, halves away from zero), no trailing zeros; fixed notation while the
// decimal exponent lies in -5 < e < 7, otherwise "d.ddddddE+XX" with at least two
// exponent digits. 10 -> "10", 0.1f -> "0.1", 12345678 -> "1.234568E+07",
// 0.0001f -> "0.0001", 0.00001f -> "1E-05". Zero (of either sign) gives "0".
[[nodiscard]] std::string formatGeneral(float value);

// The short form of a counter, for players who prefer it: three significant digits
// cut (never rounded up, so a purse never shows more than it holds) before the unit.
// Korean counts in 만 (10^4), 억 (10^8), 조 (10^12) and 경 (10^16): 12,345 ->
// "1.23만", 123,456,789 -> "1.23억", 12,345,678 -> "1,234만". English in K, M, B, T,
// Qa and Qi (steps of 10^3): 12,345,678 -> "12.3M". A value below the first unit is
// formatGrouped's. INT64_MIN is safe.
enum class ShortUnits { Korean, English };
[[nodiscard]] std::string formatShort(int64_t value, ShortUnits units);

// Plain decimal, no grouping.
[[nodiscard]] std::string formatInt(int64_t value);

// The shortest decimal text that reads back to the same float ("600", "0.1",
// "1e-30"); "nan", "inf", "-inf" for the non-finite values.
[[nodiscard]] std::string formatRoundTrip(float value);

// Strict readers: the whole text must be the number (no spaces), an optional leading
// '+' or '-' is allowed. Integers outside the target type are refused.
[[nodiscard]] std::optional<int64_t> parseInt64(std::string_view text) noexcept;
[[nodiscard]] std::optional<int32_t> parseInt32(std::string_view text) noexcept;

// Decimal text to the nearest float, exponent allowed ("6E+02", "1.5e-05", ".5").
// Refuses non-finite texts ("inf", "nan") and values that round beyond the largest
// float; values too small for a float round to zero with their sign, as IEEE
// rounding would give.
[[nodiscard]] std::optional<float> parseFloat(std::string_view text) noexcept;

// The exact value of a decimal text: 0.d1d2d3... x 10^pointExponent. `digits` has no
// leading or trailing zeros; it is empty for a zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int64_t pointExponent = 0;
};
// Reads [+-]digits[.digits][(e|E)[+-]digits], where either side of the point may be
// empty but not both. Huge exponents saturate instead of overflowing.
[[nodiscard]] std::optional<Decimal> parseDecimal(std::string_view text);

// A decimal text whose exact value is a whole number inside int64_t ("600.0",
// "6E+02", "-0.0"); nothing for "1.5", for "1e19" or for text that is not a number.
[[nodiscard]] std::optional<int64_t> parseIntegralDecimal(std::string_view text);

}  // namespace eng
