// Which byte runs are text: the one check behind every reader of outside strings.
#include <gtest/gtest.h>

#include "engine/Utf8.h"

TEST(Utf8, SequenceLengthsAndRejections) {
  struct Case {
    const char* bytes;
    size_t length;
    uint32_t cp;
  };
  const Case cases[] = {
      {"A", 1, 0x41},
      {"\xC3\xA9", 2, 0xE9},
      {"\xED\x95\x9C", 3, 0xD55C},       // 한
      {"\xF0\x9F\x9A\x80", 4, 0x1F680},  // a rocket
      {"\x80", 0, 0},                    // a stray continuation byte
      {"\xC0\xAF", 0, 0},                // overlong '/'
      {"\xE0\x80\xAF", 0, 0},            // overlong in three bytes
      {"\xED\xA0\x80", 0, 0},            // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", 0, 0},        // past U+10FFFF
      {"\xE2\x82", 0, 0},                // cut off
      {"\xC3\x28", 0, 0},                // a continuation that is not one
  };
  for (const auto& c : cases) {
    uint32_t cp = 0;
    EXPECT_EQ(eng::utf8Sequence(c.bytes, 0, &cp), c.length) << c.bytes;
    if (c.length) {
      EXPECT_EQ(cp, c.cp);
    }
  }
  EXPECT_EQ(eng::utf8Sequence("", 0), 0u);
  EXPECT_EQ(eng::utf8Sequence("ab", 5), 0u);
}
