// CRC-32 with the IEEE polynomial, reflected (the one of PNG, zip and zlib), shared
// by every file the game writes with a checksum: the record's slots, saved games,
// recordings and PNG chunks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eng {

// The CRC-32 of `size` bytes at `data`. Pass an earlier result as `previous` to go on
// over bytes that follow; crc32(b, crc32(a)) is the CRC of a followed by b.
[[nodiscard]] std::uint32_t crc32(const void* data, std::size_t size, std::uint32_t previous = 0) noexcept;

[[nodiscard]] inline std::uint32_t crc32(std::string_view bytes, std::uint32_t previous = 0) noexcept {
  return crc32(bytes.data(), bytes.size(), previous);
}

}  // namespace eng
