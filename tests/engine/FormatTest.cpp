// Number texts: grouping, whole-number rounding, the general float form, and the
// strict number readers that saved records and balance tables go through.
#include "engine/Format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Its magnitude, 9223372036854775808, does not fit in int64_t, so code that simply negates a
// negative number before writing it would overflow here.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// The sign does not count as a digit when commas are placed: -999 has none and -123456 gets one,
// not a comma straight after the minus.
TEST(FormatGrouped, GroupsThousandsWithCommas) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1234, "1,234"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-1, "-1"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-123456, "-123,456"},
      {kMax64, "9,223,372,036,854,775,807"},
      {kMin64, "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::formatGrouped(c.value), c.text) << c.value;
}

TEST(FormatShort, CutsToThreeDigitsBeforeTheUnit) {
  using eng::ShortUnits;
  const struct {
    int64_t value;
    ShortUnits units;
    const char* text;
  } cases[] = {
      {0, ShortUnits::Korean, "0"},
      {9999, ShortUnits::Korean, "9,999"},
      {10000, ShortUnits::Korean, "1만"},
      {12345, ShortUnits::Korean, "1.23만"},
      {19999, ShortUnits::Korean, "1.99만"},  // cut, never rounded up
      {105000, ShortUnits::Korean, "10.5만"},
      {12345678, ShortUnits::Korean, "1,234만"},
      {123456789, ShortUnits::Korean, "1.23억"},
      {100000000, ShortUnits::Korean, "1억"},
      {1234567890123LL, ShortUnits::Korean, "1.23조"},
      {kMax64, ShortUnits::Korean, "922경"},
      {kMin64, ShortUnits::Korean, "-922경"},
      {-12345, ShortUnits::Korean, "-1.23만"},
      {999, ShortUnits::English, "999"},
      {1000, ShortUnits::English, "1K"},
      {1050, ShortUnits::English, "1.05K"},
      {12345678, ShortUnits::English, "12.3M"},
      {999999999, ShortUnits::English, "999M"},
      {1234567890, ShortUnits::English, "1.23B"},
      {kMax64, ShortUnits::English, "9.22Qi"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::formatShort(c.value, c.units), c.text) << c.value;
}

TEST(FormatInt, PlainDecimal) {
  EXPECT_EQ(eng::formatInt(0), "0");
  EXPECT_EQ(eng::formatInt(1234567), "1234567");
  EXPECT_EQ(eng::formatInt(kMin64), "-9223372036854775808");
}

// Rounding to even would turn 2.5 into 2; here it is 3. Adding 0.5 and cutting off would fail for
// 0.49999999999999994, because that sum rounds to 1.0 in a double. A negative value that rounds to
// zero loses its sign. 2^63 and 1e20 lie above the int64_t range, so the digits cannot come from a
// cast to that type.
TEST(FormatN0, RoundsHalvesAwayFromZeroAndGroups) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {0.5, "1"},
      {1.5, "2"},
      {2.5, "3"},
      {-2.5, "-3"},
      {-0.4, "0"},
      {-0.0, "0"},
      {0.49999999999999994, "0"},
      {1234.5, "1,235"},
      {999.5, "1,000"},
      {-1234567.49, "-1,234,567"},
      {1e20, "100,000,000,000,000,000,000"},
      {9223372036854775808.0, "9,223,372,036,854,775,808"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::formatN0(c.value), c.text) << c.value;
}

// Same rounding as formatN0, halves away from zero and no "-0", but without commas at any size.
TEST(Format0, RoundsWithoutGrouping) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.5, "3"},
      {1234.4, "1234"},
      {-1234.5, "-1235"},
      {-0.3, "0"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::format0(c.value), c.text) << c.value;
}

// Plain form holds from 0.0001 up to seven whole digits; 0.00001 and 10000000 go to scientific.
// Trailing zeros are dropped in both forms, so the latter is 1E+07. 1e11f is stored as
// 99999997952: rounded to seven digits it becomes 10.00000 x 10^10, and the exponent has to rise
// to 11. Negative zero loses its sign, unlike in shortestText.
TEST(FormatGeneral, SevenSignificantDigitsNoTrailingZeros) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {10.0f, "10"},
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {12.5f, "12.5"},
      {-12.5f, "-12.5"},
      {100.0f, "100"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f / 3.0f, "0.3333333"},
      {2.0f / 3.0f, "0.6666667"},
      {123456.7f, "123456.7"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.99999994f, "0.9999999"},
      // Seven digits are exceeded: scientific form with a two-digit exponent.
      {12345678.0f, "1.234568E+07"},
      {10000000.0f, "1E+07"},
      {0.00001f, "1E-05"},
      {1.5e-10f, "1.5E-10"},
      {-2.5e12f, "-2.5E+12"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      // An exact tie at the seventh digit goes away from zero, not to even.
      {12345665.0f, "1.234567E+07"},
      // Rounding up carries into a new leading digit.
      {1e11f, "1E+11"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::formatGeneral(c.value), c.text) << c.value;
}

TEST(FormatRoundTrip, ShortestTextReadsBackToTheSameBits) {
  EXPECT_EQ(eng::formatRoundTrip(600.0f), "600");
  EXPECT_EQ(eng::formatRoundTrip(0.1f), "0.1");
  EXPECT_EQ(eng::formatRoundTrip(1e-30f), "1e-30");
  // Walk the whole float range in uneven steps, both signs, denormals included.
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 999983u) {
    // The step of 999983 gives about 4,300 patterns. The counter has 64 bits so that it can pass
    // 0xFFFFFFFF and end the loop.
    const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
    // Infinities and NaN cannot make the round trip, since parseFloat refuses their texts.
    if (!std::isfinite(value)) continue;
    const auto back = eng::parseFloat(eng::formatRoundTrip(value));
    // Must stop the test here, because the next check dereferences the optional.
    ASSERT_TRUE(back.has_value()) << eng::formatRoundTrip(value);
    EXPECT_EQ(std::bit_cast<uint32_t>(*back), static_cast<uint32_t>(bits))
        << eng::formatRoundTrip(value);
  }
}

TEST(ParseInteger, WholeTextInsideTheType) {
  // The result is an optional compared with a plain number, so a refused text fails the check as
  // well as a wrong value.
  EXPECT_EQ(eng::parseInt64("0"), 0);
  EXPECT_EQ(eng::parseInt64("+5"), 5);
  EXPECT_EQ(eng::parseInt64("-5"), -5);
  EXPECT_EQ(eng::parseInt64("9223372036854775807"), kMax64);
  EXPECT_EQ(eng::parseInt64("-9223372036854775808"), kMin64);
  EXPECT_EQ(eng::parseInt32("-2147483648"), std::numeric_limits<int32_t>::min());
  for (const char* bad : {"", "+", "-", "+-5", " 5", "5 ", "1.0", "1e3", "0x10", "12a",
                          "9223372036854775808", "-9223372036854775809"}) {
    // The whole text has to be the number: a leading plus is accepted, but spaces, a fraction, an
    // exponent or a hex prefix are not. The last two texts lie one past either end of the range
    // and must be refused, not wrapped or clamped.
    EXPECT_FALSE(eng::parseInt64(bad).has_value()) << bad;
  }
  EXPECT_FALSE(eng::parseInt32("2147483648").has_value());
  EXPECT_FALSE(eng::parseInt32("-2147483649").has_value());
}

// Rounding goes to the nearest float: 16777217 is 2^24 + 1, halfway between 16777216 and 16777218,
// and the tie goes to the even one. 1e-45 is nearer to the smallest subnormal, about 1.4e-45, than
// to zero.
TEST(ParseFloat, DecimalTextToNearestFloat) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"600.0", 600.0f},
      {"6E+02", 600.0f},
      {"1.5e-05", 1.5e-05f},
      {"+2.5", 2.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"0.1", 0.1f},
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"16777217", 16777216.0f},
  };
  for (const auto& c : cases) {
    const auto parsed = eng::parseFloat(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(std::bit_cast<uint32_t>(*parsed), std::bit_cast<uint32_t>(c.value)) << c.text;
  }
}

// The two ends are treated differently: a number too small becomes zero and keeps its sign, even
// at 1e-400, which is below the double range too, while one too large gives no value.
TEST(ParseFloat, UnderflowGivesSignedZeroOverflowIsRefused) {
  const auto tiny = eng::parseFloat("1e-50");
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(std::bit_cast<uint32_t>(*tiny), 0u);
  const auto negativeTiny = eng::parseFloat("-1e-400");
  ASSERT_TRUE(negativeTiny.has_value());
  // The sign needs its own check because -0.0f == 0.0f, so the comparison below would pass for
  // either zero.
  EXPECT_TRUE(std::signbit(*negativeTiny));
  EXPECT_EQ(*negativeTiny, 0.0f);
  for (const char* bad : {"1e39", "-1e39", "3.4028236e38", "1e400", "inf", "-inf", "nan",
                          "Infinity", "", " 1", "1 ", "1,5", "0x1p3", "e5", "."}) {
    EXPECT_FALSE(eng::parseFloat(bad).has_value()) << bad;
  }
}

// The value decides, not the way it is written: 150e-1 is 15 and accepted, 15e-1 is 1.5 and
// refused. 9.007199254740993e15 is 2^53 + 1, which no double holds, so a reader going through
// double would return 9007199254740992. Zero stays zero under any exponent, as in 0e99999.
TEST(ParseIntegralDecimal, WholeValuesOnlyInside64Bits) {
  const struct {
    const char* text;
    int64_t value;
  } good[] = {
      {"600.0", 600},
      {"6E+02", 600},
      {"-0.0", 0},
      {"0e99999", 0},
      {"150e-1", 15},
      {"0.05e2", 5},
      {"9223372036854775807.000", kMax64},
      {"-9223372036854775808e0", kMin64},
      {"9.007199254740993e15", 9007199254740993},
  };
  for (const auto& c : good) EXPECT_EQ(eng::parseIntegralDecimal(c.text), c.value) << c.text;
  for (const char* bad : {"1.5", "15e-1", "1e19", "9223372036854775808.0", "-9223372036854775809",
                          "1e999999999999999999999", "1e-999999999999999999999", "abc", ".",
                          "1e", "1e+", "--1", "1.2.3"}) {
    // The exponents of 21 digits do not fit in 64 bits themselves; they must lead to a refusal,
    // not wrap round to a small exponent that would pass.
    EXPECT_FALSE(eng::parseIntegralDecimal(bad).has_value()) << bad;
  }
}

}  // namespace
