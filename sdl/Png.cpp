// PNG encoding with stored deflate blocks: no compression library needed, and a
// screenshot is written in a few milliseconds.
#include "sdl/Png.h"

#include <array>
#include <cstdio>

namespace front {
namespace {

const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A chunk: length, type, data, and the CRC over type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBE32(out, crc32(out.data() + typeAt, data.size() + 4));
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t previous) noexcept {
  const auto& table = crcTable();
  uint32_t c = previous ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const uint8_t* data, size_t size, uint32_t previous) noexcept {
  constexpr uint32_t kMod = 65521;
  uint32_t a = previous & 0xFFFFu, b = previous >> 16;
  while (size > 0) {
    // 5552 bytes is the most that cannot overflow 32 bits before the modulo
    const size_t n = size < 5552 ? size : 5552;
    for (size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* pixels, size_t stride) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return {};
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  if (stride < rowBytes) return {};
  // the raw image: every row behind filter byte 0 (none)
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32
  std::vector<uint8_t> z;
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  z.push_back(0x78);
  z.push_back(0x01);
  size_t at = 0;
  do {
    const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n & 0xFF));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n & 0xFF));
    z.push_back(static_cast<uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  putBE32(z, adler32(raw.data(), raw.size()));

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  putBE32(ihdr, static_cast<uint32_t>(width));
  putBE32(ihdr, static_cast<uint32_t>(height));
  ihdr.push_back(8);                               // bits per channel
  ihdr.push_back(channels == 4 ? 6 : 2);           // colour type: RGBA or RGB
  ihdr.push_back(0);                               // deflate
  ihdr.push_back(0);                               // adaptive filtering
  ihdr.push_back(0);                               // not interlaced
  putChunk(png, "IHDR", ihdr);
  putChunk(png, "IDAT", z);
  putChunk(png, "IEND", {});
  return png;
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels, size_t stride) {
  const std::vector<uint8_t> png = encodePng(width, height, channels, pixels, stride);
  if (png.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool wrote = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  const bool closed = std::fclose(f) == 0;
  return wrote && closed;
}

}  // namespace front
