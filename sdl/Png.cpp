// PNG encoding: each row takes the filter that leaves it smallest, then zlib
// compresses the lot, so a screenshot of the game is a few hundred kilobytes. A build
// without zlib (the browser's) writes the rows in stored deflate blocks instead.
#include "sdl/Png.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/Crc32.h"

#ifdef PI_HAVE_ZLIB
#include <zlib.h>
#endif

namespace front {
namespace {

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
  putBE32(out, eng::crc32(out.data() + typeAt, data.size() + 4));
}

}  // namespace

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

namespace {
// PNG's five row filters (none, sub, up, average, Paeth) of one row against the row
// above (`up`, zeros for the first), `bpp` bytes a pixel.
void filterRow(int type, const uint8_t* row, const uint8_t* up, size_t n, size_t bpp, uint8_t* out) noexcept {
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
    int pred = 0;
    switch (type) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) / 2; break;
      case 4: {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default: break;
    }
    out[i] = static_cast<uint8_t>(row[i] - pred);
  }
}
}  // namespace

namespace {
// The zlib stream of `raw`.
std::vector<uint8_t> deflateRows(const std::vector<uint8_t>& raw) {
#ifdef PI_HAVE_ZLIB
  // the strongest setting, tuned for filtered rows: a screenshot is written rarely,
  // and read by whoever downloads it
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_FILTERED) != Z_OK) return {};
  std::vector<uint8_t> z(deflateBound(&zs, static_cast<uLong>(raw.size())));
  zs.next_in = const_cast<uint8_t*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = z.data();
  zs.avail_out = static_cast<uInt>(z.size());
  const int done = deflate(&zs, Z_FINISH);
  z.resize(zs.total_out);
  deflateEnd(&zs);
  if (done != Z_STREAM_END) return {};
  return z;
#else
  // header, stored blocks of at most 65535 bytes, Adler-32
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
  return z;
#endif
}
}  // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* pixels, size_t stride) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return {};
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  if (stride < rowBytes) return {};
  // the filtered image: each row behind the filter byte that makes it cheapest (the
  // smallest sum of its bytes read as signed, the usual rule of thumb)
  std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
  const std::vector<uint8_t> zeros(rowBytes, 0);
  std::vector<uint8_t> trial(rowBytes);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    const uint8_t* up = y > 0 ? pixels + static_cast<size_t>(y - 1) * stride : zeros.data();
    uint8_t* out = raw.data() + static_cast<size_t>(y) * (rowBytes + 1);
    uint64_t best = UINT64_MAX;
    for (int type = 0; type < 5; ++type) {
      filterRow(type, row, up, rowBytes, static_cast<size_t>(channels), trial.data());
      uint64_t cost = 0;
      for (uint8_t v : trial) cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(v)));
      if (cost < best) {
        best = cost;
        out[0] = static_cast<uint8_t>(type);
        std::copy(trial.begin(), trial.end(), out + 1);
      }
    }
  }
  std::vector<uint8_t> z = deflateRows(raw);
  if (z.empty()) return {};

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
