// Line breaking of texts: at newlines, and at spaces by the measured width.
#ifdef PI_HAVE_SDL
#include "sdl/TextCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextWrap, SplitsAtNewlinesAndSpacesByMeasuredWidth) {
  const auto count = [](const std::string& s) { return static_cast<int>(s.size()); };
  EXPECT_EQ(front::wrapLines("aaa bbb ccc", 7, count), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(front::wrapLines("aaa bbb ccc", 0, count), (std::vector<std::string>{"aaa bbb ccc"}));
  EXPECT_EQ(front::wrapLines("a\nb\r\n\nc", 0, count), (std::vector<std::string>{"a", "b", "", "c"}));
  // a word longer than the width keeps a line of its own
  EXPECT_EQ(front::wrapLines("a verylongword b", 4, count), (std::vector<std::string>{"a", "verylongword", "b"}));
  EXPECT_EQ(front::wrapLines("", 5, count), (std::vector<std::string>{""}));
}

}  // namespace
#endif
