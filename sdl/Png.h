// A small PNG writer for screenshots and the icon: 8-bit RGB or RGBA rows, filtered
// and deflated with zlib, with the CRC-32 of every chunk (eng::crc32; the Adler-32
// is here too for whoever checks a zlib stream).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace front {

// Adler-32 (zlib's check). Start with 1; pass the previous result to continue.
[[nodiscard]] uint32_t adler32(const uint8_t* data, size_t size, uint32_t previous = 1) noexcept;

// The bytes of a PNG file: `channels` 3 (RGB) or 4 (RGBA), rows top to bottom,
// `stride` bytes apart. Empty when the size or channel count is not usable.
[[nodiscard]] std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* pixels,
                                             size_t stride);
// Writes the PNG to `path` (replaced if present). False when it could not be written.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels, size_t stride);

}  // namespace front
