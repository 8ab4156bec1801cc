// The float text routines the browser build uses (it has no floating-point
// std::to_chars) against the desktop's standard library: the same bytes for the
// shortest round-trip text, the same exact digits, the same reading.
#include "engine/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

// Given neither a format nor a precision, std::to_chars writes the fewest digits that read back to
// the same float, and takes the fixed form unless the scientific one is shorter. It adds no
// terminating zero, so the string is built from the range that ends at r.ptr.
std::string stdShortest(float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// xorshift64*: the same spread of bit patterns in every run
struct Bits {
  // Must not be zero: shifts and xors of zero stay zero, and so would every number after it.
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    // The product goes only to the caller; the state keeps the unmultiplied value. Callers that
    // need a float take the upper 32 bits, which the multiplication mixes better than the lower
    // ones.
    return s * 2685821657736338717ull;
  }
};

// Floats where shortest printing is hard: the ends of the range, the subnormals,
// every power of two with its neighbours (the gap below is half the gap above),
// whole numbers around the switch to scientific notation, decimal fractions.
std::vector<float> hardFloats() {
  std::vector<float> v = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0.1f,
                          0.2f,
                          0.3f,
                          1.0f / 3.0f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::epsilon(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::quiet_NaN(),
                          123456792.0f,
                          16777216.0f,
                          16777217.0f,
                          1e10f,
                          1e-10f,
                          1.5e-5f,
                          9.999999e-5f,
                          1e-4f,
                          1e-3f,
                          99999.99f,
                          100000.0f,
                          999999.94f,
                          1234567.0f,
                          12345678.0f,
                          3.4028235e38f,
                          7.038531e-26f,
                          1.1754942e-38f};
  // 2^-149 is the smallest subnormal and 2^127 the largest power of two a float holds. The
  // neighbour below 2^-149 is 0; the one above 2^127 is still finite.
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0f));
    v.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
  }
  for (uint32_t b = 1; b < 4096; ++b) v.push_back(std::bit_cast<float>(b));  // subnormals
  // These are all below 2^24, so each is an exact float. The range passes 100000, where the text
  // changes from 99999 to 1e+05.
  for (int i = 0; i <= 200000; ++i) v.push_back(static_cast<float>(i));
  for (int digits = 1; digits <= 9; ++digits)
    for (int e = -45; e <= 38; ++e) {
      // Starts at zero because std::from_chars leaves its result alone when the number does not
      // fit: 7e38 is above the float range, so that round adds 0 and -0.
      float x = 0;
      const std::string text = std::string(static_cast<size_t>(digits), '7') + "e" + std::to_string(e);
      std::from_chars(text.data(), text.data() + text.size(), x);
      v.push_back(x);
      v.push_back(-x);
    }
  return v;
}

TEST(FloatChars, ShortestTextMatchesStdToChars) {
  std::vector<float> values = hardFloats();
  Bits bits;
  // Infinities and NaNs may come up too; they need no special case because texts are compared, not
  // values.
  for (int i = 0; i < 1'000'000; ++i) values.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits.next() >> 32)));
  int shown = 0;
  for (const float v : values) {
    const std::string want = stdShortest(v);
    const std::string got = eng::portable::shortestText(v);
    // The counter goes up at each mismatch but only the first 20 are printed, so the check after
    // the loop still gives the full number.
    if (got != want && shown++ < 20)
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<uint32_t>(v) << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(shown, 0) << "floats written differently";
}

// Every float, on eight threads (about half an hour): run it with
// --gtest_also_run_disabled_tests after changing the routine.
TEST(FloatChars, DISABLED_ShortestTextMatchesStdToCharsForEveryFloat) {
  constexpr int kThreads = 8;
  // One list per thread, all made before the threads start: each thread writes only to its own
  // element, so no lock is needed.
  std::vector<std::vector<uint32_t>> wrong(kThreads);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t)
    pool.emplace_back([t, &wrong] {
      // Each thread gets 2^32 / 8 = 536870912 patterns: thread 1 starts at 0x20000000 and thread 7
      // ends at 2^32. That end does not fit in 32 bits, hence the 64-bit bounds and counter.
      const uint64_t begin = (uint64_t{1} << 32) / kThreads * static_cast<uint64_t>(t);
      const uint64_t end = (uint64_t{1} << 32) / kThreads * static_cast<uint64_t>(t + 1);
      for (uint64_t b = begin; b < end; ++b) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(b));
        if (std::isnan(v)) continue;
        if (eng::portable::shortestText(v) != stdShortest(v) && wrong[t].size() < 20)
          wrong[t].push_back(static_cast<uint32_t>(b));
      }
    });
  // The lists may be read only once every thread is joined. They hold just the bits, from which
  // both texts are worked out again for the message.
  for (auto& th : pool) th.join();
  for (const auto& list : wrong)
    for (const uint32_t b : list)
      ADD_FAILURE() << "bits 0x" << std::hex << b << ": " << eng::portable::shortestText(std::bit_cast<float>(b))
                    << " instead of " << stdShortest(std::bit_cast<float>(b));
}

// The shorter form wins and a tie goes to the fixed one: 10000 ties with 1e+04 and stays, while
// 100000 is one character longer than 1e+05. In the fixed form a large whole number keeps its true
// digits: 1.2345679e+08 would read back to the same float, yet the text is 123456792.
TEST(FloatChars, ShortestTextExamples) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {600.0f, "600"},       {0.1f, "0.1"},          {1e-30f, "1e-30"},        {1e30f, "1e+30"},
      {100000.0f, "1e+05"},  {10000.0f, "10000"},    {0.001f, "0.001"},        {0.0001f, "1e-04"},
      {-0.0f, "-0"},         {123456792.0f, "123456792"}, {1.5e-5f, "1.5e-05"}, {3.4028235e38f, "3.4028235e+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::portable::shortestText(c.value), c.text) << c.text;
}

TEST(FloatChars, ExactDigitsMatchStdScientific) {
  std::vector<double> values = {0.0625, 1.0, 0.1, 1e300, 1e-300, 5e-324, 1.7976931348623157e308, 2.5, 123456789.0,
                                std::ldexp(1.0, 64), std::ldexp(1.0, 1023), std::ldexp(1.0, -1074)};
  // Widening a float to double is exact, so the same hard cases serve here; infinities and NaN
  // have no digits to compare.
  for (const float f : hardFloats())
    if (std::isfinite(f)) values.push_back(static_cast<double>(f));
  Bits bits;
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(bits.next());
    if (std::isfinite(d)) values.push_back(d);
  }
  int shown = 0;
  for (const double v : values) {
    const eng::ExactDigits want = eng::exactDigits(v);
    const eng::ExactDigits got = eng::portable::exactDigits(v);
    if ((got.digits != want.digits || got.exponent != want.exponent) && shown++ < 10)
      ADD_FAILURE() << v << ": " << got.digits << "e" << got.exponent << " instead of " << want.digits << "e"
                    << want.exponent;
  }
  EXPECT_EQ(shown, 0);
  const eng::ExactDigits sixteenth = eng::portable::exactDigits(-0.0625);
  // 0.0625 is 6.25 x 10^-2: the digits carry neither point nor sign, and the exponent is that of
  // the first digit.
  EXPECT_EQ(sixteenth.digits, "625");
  EXPECT_EQ(sixteenth.exponent, -2);
  EXPECT_TRUE(eng::portable::exactDigits(0.0).digits.empty());
}

template <class T>
void expectSameReading(const std::string& text) {
  // Both start from the same unlikely value, so a reader that changes its result on failure, where
  // std::from_chars leaves it alone, is caught.
  T want = T(42), got = T(42);
  const auto w = std::from_chars(text.data(), text.data() + text.size(), want);
  const auto g = eng::portable::readChars(text.data(), text.data() + text.size(), got);
  // Compares how far each reader got: "1.5e-05abc" ends after 7 characters, and "1e+" after the 1,
  // since an exponent without digits is not part of the number.
  EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data()) << '"' << text << '"';
  EXPECT_EQ(static_cast<int>(g.ec), static_cast<int>(w.ec)) << '"' << text << '"';
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << '"' << text << '"';
  } else {
    using Raw = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    // Comparing bits tells -0 from 0, which == would not.
    EXPECT_EQ(std::bit_cast<Raw>(got), std::bit_cast<Raw>(want)) << '"' << text << '"';
  }
}

TEST(FloatChars, ReadingMatchesStdFromChars) {
  // Many texts sit on a rounding edge. Half the smallest float is about 7.006e-46, so 7e-46 falls
  // to zero and 8e-46 rises to 1.4e-45. Floats overflow from about 3.40282357e38, so 3.4028235e38
  // still rounds to the largest one and 3.4028236e38 does not. 9007199254740993 is 2^53 + 1, a tie
  // between two doubles.
  std::vector<std::string> texts = {
      "0", "-0", "1", "-1", ".5", "5.", ".", "-", "", "+1", " 1", "1 ", "1e", "1e+", "1e-", "1e5", "1E5", "1.5e-05",
      "1.5e-05abc", "12abc", "0x10", "0X1p3", "inf", "-inf", "INF", "Infinity", "-infinity", "infinit", "nan",
      "NaN", "nan(123)", "nan(", "nan()", "nan(a_b)", "-nan", "1e-46", "1e-45", "1.4e-45", "7e-46", "8e-46",
      "1e-38", "1.17549435e-38", "3.4028235e38", "3.4028236e38", "3.40282357e38", "1e39", "-1e39", "1e308",
      "1.7976931348623157e308", "1.8e308", "2e-324", "3e-324", "5e-324", "1e-400", "0e999999", "0.000e-999",
      "00012.50", "1e0000000000000000000000001", "123456789012345678901234567890", "4.9406564584124654e-324",
      "600.0", "6E+02", "0.30000000000000004", "2.2250738585072011e-308", "9007199254740993",
  };
  Bits bits;
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(bits.next() >> 32));
    if (std::isfinite(f)) texts.push_back(stdShortest(f));
  }
  for (const auto& t : texts) {
    // Both types are needed because their limits differ: 1e39 is out of range for a float but not
    // for a double.
    expectSameReading<float>(t);
    expectSameReading<double>(t);
  }
}

#endif

// Whichever routine this build uses, the text reads back to the same float.
TEST(FloatChars, ShortestTextReadsBack) {
  for (const float v : {0.1f, 1e-30f, 3.4028235e38f, 1.4e-45f, -7.5f, 1234.5678f}) {
    const std::string t = eng::shortestText(v);
    float back = 0;
    const auto r = eng::readChars(t.data(), t.data() + t.size(), back);
    // Reading must use up the whole text; the value alone would not show characters left over at
    // the end.
    EXPECT_EQ(r.ptr, t.data() + t.size()) << t;
    EXPECT_EQ(back, v) << t;
  }
}

}  // namespace
