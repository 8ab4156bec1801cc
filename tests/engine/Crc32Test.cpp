#include "engine/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One bit at a time, straight from the polynomial: the reference the table-driven
// sum must equal at every length, so that its eight-byte steps and its tail agree.
std::uint32_t bitwiseCrc(const std::vector<unsigned char>& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

}  // namespace

TEST(Crc32, KnownCheckValues) {
  const struct {
    std::string text;
    std::uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::crc32(c.text), c.crc) << '"' << c.text << '"';
}

TEST(Crc32, EveryLengthAndEverySplitEqualsTheBitwiseSum) {
  std::vector<unsigned char> bytes;
  for (std::size_t n = 0; n <= 70; ++n) {
    const std::uint32_t whole = eng::crc32(bytes.data(), bytes.size());
    ASSERT_EQ(whole, bitwiseCrc(bytes)) << n << " bytes";
    // a sum continued from an earlier one is the sum over both parts
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_EQ(eng::crc32(bytes.data() + cut, bytes.size() - cut, eng::crc32(bytes.data(), cut)), whole)
          << n << " bytes cut at " << cut;
    bytes.push_back(static_cast<unsigned char>((n * 167u + 13u) % 251u));
  }
}
