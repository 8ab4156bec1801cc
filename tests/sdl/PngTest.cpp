// The screenshot writer: a PNG whose every chunk and check a reader accepts, inflated
// here with zlib and unfiltered by hand, whatever filter each row took; and small.
#ifdef PI_HAVE_SDL
#include "sdl/Png.h"

#include "engine/Crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <zlib.h>

namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b.at(at)} << 24) | (uint32_t{b.at(at + 1)} << 16) | (uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}

struct Decoded {
  uint32_t width = 0, height = 0;
  int colourType = -1;
  size_t compressed = 0;        // bytes of the zlib stream
  std::vector<int> filters;     // each row's filter
  std::vector<uint8_t> pixels;  // rows, unfiltered
};

// A reader for what the writer makes: checks the signature, every chunk's CRC, the
// zlib header, inflates (zlib checks the Adler-32) and undoes each row's filter.
Decoded decode(const std::vector<uint8_t>& png) {
  Decoded d;
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::equal(sig, sig + 8, png.begin()));
  std::vector<uint8_t> z;
  size_t at = 8;
  std::vector<std::string> order;
  while (at + 12 <= png.size()) {
    const uint32_t len = be32(png, at);
    const std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
    order.push_back(type);
    const uint32_t crc = be32(png, at + 8 + len);
    EXPECT_EQ(crc, eng::crc32(png.data() + at + 4, len + 4)) << type;
    const uint8_t* data = png.data() + at + 8;
    if (type == "IHDR") {
      std::vector<uint8_t> h(data, data + len);
      d.width = be32(h, 0);
      d.height = be32(h, 4);
      EXPECT_EQ(h[8], 8);
      d.colourType = h[9];
      EXPECT_EQ(h[10], 0);
      EXPECT_EQ(h[11], 0);
      EXPECT_EQ(h[12], 0);
    } else if (type == "IDAT") {
      z.insert(z.end(), data, data + len);
    }
    at += 12 + len;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(order.front(), "IHDR");
  EXPECT_EQ(order.back(), "IEND");
  // zlib: CMF/FLG a multiple of 31, deflate with a 32 KiB window, no dictionary
  EXPECT_GE(z.size(), 6u);
  EXPECT_EQ(z[0] & 0x0F, 8);
  EXPECT_EQ(((z[0] << 8) | z[1]) % 31, 0);
  EXPECT_EQ(z[1] & 0x20, 0);
  d.compressed = z.size();
  const size_t channels = d.colourType == 6 ? 4 : 3;
  const size_t row = d.width * channels;
  std::vector<uint8_t> raw((row + 1) * d.height);
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, z.data(), z.size()), Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  std::vector<uint8_t> prev(row, 0), cur(row);
  for (size_t y = 0; y < d.height; ++y) {
    const uint8_t f = raw[y * (row + 1)];
    EXPECT_LE(f, 4) << "filter byte of row " << y;
    d.filters.push_back(f);
    for (size_t i = 0; i < row; ++i) {
      const int a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      int pred = 0;
      if (f == 1) pred = a;
      if (f == 2) pred = b;
      if (f == 3) pred = (a + b) / 2;
      if (f == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = static_cast<uint8_t>(raw[y * (row + 1) + 1 + i] + pred);
    }
    d.pixels.insert(d.pixels.end(), cur.begin(), cur.end());
    prev = cur;
  }
  return d;
}

TEST(Png, AdlerChecksumMatchesItsKnownValues) {
  const std::string w = "Wikipedia";
  EXPECT_EQ(front::adler32(reinterpret_cast<const uint8_t*>(w.data()), w.size()), 0x11E60398u);
  EXPECT_EQ(front::adler32(nullptr, 0), 1u);
  // long runs of 0xFF: the modulo must be taken before the sums overflow
  std::vector<uint8_t> ff(100000, 0xFF);
  uint32_t a = 1, bsum = 0;
  for (uint8_t v : ff) {
    a = (a + v) % 65521;
    bsum = (bsum + a) % 65521;
  }
  EXPECT_EQ(front::adler32(ff.data(), ff.size()), (bsum << 16) | a);
}

TEST(Png, ThreeByTwoRgbaImageDecodesBackToItsPixels) {
  // rows 12 bytes apart with padding the encoder must skip
  const std::vector<uint8_t> px = {255, 0,  0,   255, 0,  255, 0,  128, 0, 0, 255, 0,   9, 9, 9, 9,
                                   10,  20, 30,  40,  50, 60,  70, 80,  90, 100, 110, 120, 7, 7, 7, 7};
  const std::vector<uint8_t> png = front::encodePng(3, 2, 4, px.data(), 16);
  const Decoded d = decode(png);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  EXPECT_EQ(d.colourType, 6);
  std::vector<uint8_t> expect(px.begin(), px.begin() + 12);
  expect.insert(expect.end(), px.begin() + 16, px.begin() + 28);
  EXPECT_EQ(d.pixels, expect);
}

// A picture like the game's (smooth skies, flat panels) is written far smaller than
// its pixels, each row with the filter that suits it, and decodes back exactly.
TEST(Png, ASmoothPictureIsWrittenCompressedAndDecodesBack) {
  const int w = 320, h = 180;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = x > 100 && x < 200 && y > 50 && y < 120 ? 200 : 40;
    }
  const Decoded d = decode(front::encodePng(w, h, 3, px.data(), static_cast<size_t>(w) * 3));
  EXPECT_EQ(d.colourType, 2);
  EXPECT_EQ(d.pixels, px);
  EXPECT_LT(d.compressed, px.size() / 10) << "a gradient is nearly free to store";
  // a gradient runs both ways: rows beyond the first predict from their neighbours
  EXPECT_NE(d.filters.at(10), 0);
}

// Noise, which no filter helps, still decodes back exactly.
TEST(Png, NoiseDecodesBackToItsPixels) {
  const int w = 200, h = 150;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  uint32_t x = 12345;
  for (uint8_t& v : px) {
    x = x * 1103515245u + 12345u;
    v = static_cast<uint8_t>(x >> 24);
  }
  const Decoded d = decode(front::encodePng(w, h, 4, px.data(), static_cast<size_t>(w) * 4));
  EXPECT_EQ(d.colourType, 6);
  EXPECT_EQ(d.pixels, px);
}

TEST(Png, UnusableInputGivesNoFile) {
  const uint8_t px[16] = {};
  EXPECT_TRUE(front::encodePng(0, 2, 4, px, 16).empty());
  EXPECT_TRUE(front::encodePng(2, 2, 2, px, 16).empty());
  EXPECT_TRUE(front::encodePng(2, 2, 4, px, 4).empty());  // stride shorter than a row
  EXPECT_TRUE(front::encodePng(2, 2, 4, nullptr, 8).empty());
  EXPECT_FALSE(front::writePng("/nonexistent-dir/x.png", 2, 2, 4, px, 8));
}

// The file on disk, read back by the reader above, holds the very pixels given: a
// writer and an encoder that agreed on a wrong picture would both be caught.
TEST(Png, WrittenFileDecodesBackToItsPixels) {
  const uint8_t px[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string path = ::testing::TempDir() + "pi_png_test.png";
  ASSERT_TRUE(front::writePng(path, 2, 2, 3, px, 6));
  std::ifstream f(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const Decoded d = decode(bytes);
  EXPECT_EQ(d.width, 2u);
  EXPECT_EQ(d.height, 2u);
  EXPECT_EQ(d.colourType, 2);
  EXPECT_EQ(d.pixels, std::vector<uint8_t>(std::begin(px), std::end(px)));
  std::remove(path.c_str());
}

}  // namespace
#endif
