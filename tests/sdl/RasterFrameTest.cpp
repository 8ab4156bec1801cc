// The software frame: blending against a float reference, where copies, stretched,
// turned and flipped pictures land, clipping, empty margins, bands on several
// threads giving the very same pixels as one, and bad input drawing nothing.
#include "sdl/RasterFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using front::RasterBlend;
using front::RasterBox;
using front::RasterFrame;
using front::RasterImage;
using front::RasterTint;

using Rgb = std::array<int, 3>;

// A frame of its own pixels, cleared to a colour.
struct Frame {
  int w, h;
  std::vector<uint32_t> px;
  RasterFrame f;
  Frame(int width, int height, uint32_t rgb = 0) : w(width), h(height), px(static_cast<size_t>(width) * height) {
    f.begin(px.data(), w, h, w * 4);
    f.clear(rgb);
  }
  void draw(front::RasterWorkers* workers = nullptr) { f.end(workers); }
  [[nodiscard]] Rgb at(int x, int y) const {
    const uint32_t v = px[static_cast<size_t>(y) * w + x];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }
};

// A picture of one straight colour everywhere.
RasterImage solid(int w, int h, std::array<uint8_t, 4> rgba) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) std::copy(rgba.begin(), rgba.end(), px.begin() + static_cast<long>(i));
  return RasterImage::fromRgba(px.data(), w, h);
}

// A picture whose texel (x, y) has red x * 16 and green y * 16, opaque.
RasterImage ramp(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 16);
      p[1] = static_cast<uint8_t>(y * 16);
      p[2] = 0;
      p[3] = 255;
    }
  return RasterImage::fromRgba(px.data(), w, h);
}

TEST(RasterBlend, OverAddAndTintMatchAFloatReference) {
  struct Case {
    std::array<uint8_t, 4> src;  // straight
    RasterTint tint;
    RasterBlend blend;
    uint32_t behind;
  };
  const Case cases[] = {
      {{255, 0, 0, 255}, {}, RasterBlend::Over, 0x204060},
      {{255, 0, 0, 128}, {}, RasterBlend::Over, 0x204060},
      {{10, 200, 90, 1}, {}, RasterBlend::Over, 0xffffff},
      {{10, 200, 90, 254}, {}, RasterBlend::Over, 0x000000},
      {{255, 255, 255, 200}, {255, 128, 0, 255}, RasterBlend::Over, 0x102030},
      {{255, 255, 255, 255}, {255, 255, 255, 77}, RasterBlend::Over, 0x808080},
      {{0, 200, 255, 128}, {}, RasterBlend::Add, 0xf0f010},
      {{90, 90, 90, 255}, {200, 100, 50, 128}, RasterBlend::Add, 0x101010},
  };
  for (const Case& c : cases) {
    Frame fr(1, 1, c.behind);
    const RasterImage img = solid(1, 1, c.src);
    fr.f.draw(img, img.bounds(), {0, 0, 1, 1}, c.tint, c.blend);
    fr.draw();
    // straight colour times tint, then blended, all in floats
    const double a = c.src[3] / 255.0 * c.tint.a / 255.0;
    const double tint[3] = {c.tint.r / 255.0, c.tint.g / 255.0, c.tint.b / 255.0};
    const Rgb got = fr.at(0, 0);
    for (int ch = 0; ch < 3; ++ch) {
      const double s = c.src[ch] / 255.0 * tint[ch];
      const double d = ((c.behind >> (16 - 8 * ch)) & 255) / 255.0;
      const double want = c.blend == RasterBlend::Add ? std::min(1.0, d + s * a) : s * a + d * (1 - a);
      EXPECT_NEAR(got[static_cast<size_t>(ch)], want * 255.0, 1.5)
          << "channel " << ch << " of source alpha " << int{c.src[3]} << " tint alpha " << int{c.tint.a};
    }
  }
}

// The SIMD blend the frame uses and the portable one of builds without SIMD (the
// browser) are both the exact blend to within rounding.
TEST(RasterBlend, BothBilinearBlendsMatchTheExactBlendAndKeepChannelsWithinAlpha) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<uint32_t> byte(0, 255);
  auto texel = [&] {
    const uint32_t a = byte(rng) % 4 == 0 ? 0 : byte(rng);
    auto c = [&] { return a ? byte(rng) % (a + 1) : 0u; };
    return (a << 24) | (c() << 16) | (c() << 8) | c();
  };
  for (int i = 0; i < 20000; ++i) {
    const uint32_t t[4] = {texel(), texel(), texel(), texel()};
    const uint32_t fx = i < 4 ? (i & 1) * 255 : byte(rng), fy = i < 4 ? (i >> 1) * 255 : byte(rng);
    const uint32_t a = front::rasterBilinear(t, 2, fx, fy), b = front::rasterBilinearPortable(t, 2, fx, fy);
    const double u = fx / 256.0, v = fy / 256.0;
    for (int shift : {0, 8, 16, 24}) {
      auto ch = [&](uint32_t x) { return static_cast<double>((x >> shift) & 255); };
      const double exact = (1 - u) * (1 - v) * ch(t[0]) + u * (1 - v) * ch(t[1]) + (1 - u) * v * ch(t[2]) + u * v * ch(t[3]);
      ASSERT_NEAR(ch(a), exact, 1.5) << "texels " << std::hex << t[0] << " " << t[1] << " " << t[2] << " " << t[3];
      ASSERT_NEAR(ch(b), exact, 1.5) << "texels " << std::hex << t[0] << " " << t[1] << " " << t[2] << " " << t[3];
      if (shift < 24) {
        // premultiplied: no channel above its alpha
        ASSERT_LE(ch(a), static_cast<double>(a >> 24));
        ASSERT_LE(ch(b), static_cast<double>(b >> 24));
      }
    }
  }
  // a texel exactly under the sample comes out unchanged
  const uint32_t t[4] = {0x80402010u, 0xff000000u, 0x11111111u, 0x22222222u};
  EXPECT_EQ(front::rasterBilinear(t, 2, 0, 0), t[0]);
  EXPECT_EQ(front::rasterBilinearPortable(t, 2, 0, 0), t[0]);
}

TEST(RasterBlend, FillsBlendAndCoverTheirRectangleOnly) {
  Frame fr(8, 8, 0x000000);
  fr.f.fill({2, 2, 6, 6}, {255, 255, 255, 255});
  fr.f.fill({0, 0, 4, 4}, {255, 0, 0, 128});
  fr.draw();
  EXPECT_EQ(fr.at(1, 1), (Rgb{128, 0, 0}));
  EXPECT_EQ(fr.at(3, 3), (Rgb{255, 127, 127}));
  EXPECT_EQ(fr.at(5, 5), (Rgb{255, 255, 255}));
  EXPECT_EQ(fr.at(6, 6), (Rgb{0, 0, 0}));
}

TEST(RasterDraw, APictureAtItsOwnSizeLandsOnWholePixelsTexelForTexel) {
  const RasterImage img = ramp(4, 3);
  Frame fr(10, 10);
  fr.f.draw(img, img.bounds(), {2.4f, 5.6f, 4, 3}, {}, RasterBlend::Over);
  fr.draw();
  // the left rounds to 2, the top to 6
  EXPECT_EQ(fr.at(2, 6), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(5, 8), (Rgb{48, 32, 0}));
  EXPECT_EQ(fr.at(3, 7), (Rgb{16, 16, 0}));
  EXPECT_EQ(fr.at(6, 8), (Rgb{0, 0, 0}));  // just past it
  EXPECT_EQ(fr.at(5, 9), (Rgb{0, 0, 0}));
  // a part of the picture
  Frame part(10, 10);
  part.f.draw(img, {1, 1, 3, 2}, {0, 0, 2, 1}, {}, RasterBlend::Over);
  part.draw();
  EXPECT_EQ(part.at(0, 0), (Rgb{16, 16, 0}));
  EXPECT_EQ(part.at(1, 0), (Rgb{32, 16, 0}));
  EXPECT_EQ(part.at(2, 0), (Rgb{0, 0, 0}));
}

TEST(RasterDraw, StretchedPicturesSamplePixelCentresAndKeepTheirEdges) {
  // 2 texels, red 0 and 16, stretched over 8 pixels: pixel centres at texel
  // positions 0.125, 0.375, ... so the ends hold the texels and the middle blends
  const RasterImage img = ramp(2, 1);
  Frame fr(12, 3);
  fr.f.draw(img, img.bounds(), {2, 1, 8, 1}, {}, RasterBlend::Over);
  fr.draw();
  EXPECT_EQ(fr.at(2, 1)[0], 0);
  EXPECT_EQ(fr.at(3, 1)[0], 0);
  EXPECT_NEAR(fr.at(5, 1)[0], 6, 1);
  EXPECT_NEAR(fr.at(6, 1)[0], 10, 1);
  EXPECT_EQ(fr.at(9, 1)[0], 16);
  EXPECT_EQ(fr.at(1, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(10, 1), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(5, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(5, 2), (Rgb{0, 0, 0}));
}

TEST(RasterDraw, TurnsAreCounterClockwiseAboutThePivotAndFlipsMirror) {
  // a bar two pixels tall and twenty wide, white with a red right end
  std::vector<uint8_t> px(20 * 2 * 4, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 15; x < 20; ++x) {
      px[(y * 20 + x) * 4 + 1] = 0;
      px[(y * 20 + x) * 4 + 2] = 0;
    }
  const RasterImage bar = RasterImage::fromRgba(px.data(), 20, 2);
  struct Case {
    float degrees;
    bool flipX;
    int tipX, tipY;  // where the red end lands
  };
  const Case cases[] = {
      {90, false, 30, 22},   // up
      {-90, false, 30, 37},  // down
      {180, false, 22, 30},  // left
      {0, true, 22, 30},     // mirrored
      {450, false, 30, 22},  // a whole turn more is the same
  };
  for (const Case& c : cases) {
    Frame fr(60, 60);
    // centred on (30, 30)
    fr.f.drawTurned(bar, bar.bounds(), {20, 29, 20, 2}, 10, 1, c.degrees, c.flipX, false, {}, RasterBlend::Over);
    fr.draw();
    EXPECT_EQ(fr.at(c.tipX, c.tipY), (Rgb{255, 0, 0})) << c.degrees << " degrees" << (c.flipX ? ", flipped" : "");
    EXPECT_EQ(fr.at(30, 30), (Rgb{255, 255, 255})) << c.degrees << " degrees";
  }
}

TEST(RasterDraw, NothingLandsOutsideTheClipOrTheFrame) {
  const RasterImage img = solid(50, 50, {0, 255, 0, 255});
  Frame fr(20, 20);
  fr.f.setClip({5, 5, 15, 15});
  fr.f.drawTurned(img, img.bounds(), {-15, -15, 50, 50}, 25, 25, 30, false, false, {}, RasterBlend::Over);
  fr.f.fill({-100, -100, 100, 100}, {0, 0, 255, 128});
  fr.f.clearClip();
  fr.f.draw(img, img.bounds(), {18, 18, 50, 50}, {}, RasterBlend::Over);
  fr.draw();
  EXPECT_EQ(fr.at(4, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(15, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(fr.at(10, 10), (Rgb{0, 127, 128}));
  EXPECT_EQ(fr.at(19, 19), (Rgb{0, 255, 0}));
}

TEST(RasterDraw, EmptyMarginsAreSkippedWithoutChangingAPixel) {
  // a dot in the middle of an empty picture: its content is the dot (and a texel of
  // margin when it is drawn smoothly)
  std::vector<uint8_t> px(16 * 16 * 4, 0);
  for (int y = 6; y < 9; ++y)
    for (int x = 5; x < 10; ++x) {
      uint8_t* p = &px[(y * 16 + x) * 4];
      p[0] = 200;
      p[3] = 255;
    }
  const RasterImage dot = RasterImage::fromRgba(px.data(), 16, 16);
  EXPECT_EQ(dot.content(), (RasterBox{5, 6, 10, 9}));
  EXPECT_FALSE(dot.opaque());
  EXPECT_TRUE(solid(3, 3, {1, 2, 3, 255}).opaque());
  EXPECT_TRUE(solid(3, 3, {1, 2, 3, 0}).content().empty());
  // the same dot in a picture whose margins the scan cannot trim (a texel at its
  // corner all but invisible) draws the same
  std::vector<uint32_t> words(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) words[static_cast<size_t>(y) * 16 + x] = dot.at(x, y);
  words[0] = 0x01000000;
  const RasterImage whole = RasterImage::fromPremultiplied(words.data(), 16, 16);
  EXPECT_EQ(whole.content(), (RasterBox{0, 0, 10, 9}));
  for (float turn : {0.0f, 33.0f}) {
    Frame a(40, 40), b(40, 40);
    a.f.drawTurned(dot, dot.bounds(), {4, 4, 30, 30}, 15, 15, turn, false, false, {}, RasterBlend::Over);
    b.f.drawTurned(whole, whole.bounds(), {4, 4, 30, 30}, 15, 15, turn, false, false, {}, RasterBlend::Over);
    a.draw();
    b.draw();
    int most = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a.at(x, y)[c] - b.at(x, y)[c]));
    EXPECT_LE(most, 1) << turn << " degrees";
  }
}

// Random draws of every kind, with a fixed seed.
void scribble(RasterFrame& f, const std::vector<RasterImage>& pics, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-40, 200), size(1, 90), turn(-400, 400);
  std::uniform_int_distribution<int> byte(0, 255), pick(0, static_cast<int>(pics.size()) - 1), kind(0, 4);
  for (int i = 0; i < 300; ++i) {
    const RasterImage& p = pics[static_cast<size_t>(pick(rng))];
    const RasterTint t{static_cast<uint8_t>(byte(rng)), 255, static_cast<uint8_t>(byte(rng)),
                       static_cast<uint8_t>(byte(rng) | 16)};
    const RasterBlend blend = i % 5 == 0 ? RasterBlend::Add : RasterBlend::Over;
    switch (kind(rng)) {
      case 0: f.fill({byte(rng) - 50, byte(rng) - 50, byte(rng), byte(rng)}, t, blend); break;
      case 1:
        f.draw(p, p.bounds(), {pos(rng), pos(rng), static_cast<float>(p.width()), static_cast<float>(p.height())}, t,
               blend);
        break;
      case 2: f.draw(p, p.bounds(), {pos(rng), pos(rng), size(rng), size(rng)}, t, blend, i % 3 != 0); break;
      case 3:
        f.drawTurned(p, p.bounds(), {pos(rng), pos(rng), size(rng), size(rng)}, 10, 20, turn(rng), i % 2 == 0,
                     i % 7 == 0, t, blend, i % 4 != 0);
        break;
      default:
        f.setClip({byte(rng) - 20, byte(rng) - 20, byte(rng) + 20, byte(rng) + 20});
        if (i % 3 == 0) f.clearClip();
        break;
    }
  }
}

TEST(RasterBands, AnyNumberOfThreadsDrawsTheVeryPixelsOfOne) {
  std::vector<RasterImage> pics;
  pics.push_back(ramp(16, 16));
  pics.push_back(solid(9, 31, {200, 30, 90, 140}));
  pics.push_back(solid(40, 3, {5, 250, 5, 255}));
  Frame one(173, 151);
  scribble(one.f, pics, 7);
  one.draw();
  for (int threads : {2, 3, 8}) {
    front::RasterWorkers workers(threads);
    EXPECT_EQ(workers.threads(), threads);
    for (int frame = 0; frame < 3; ++frame) {
      Frame many(173, 151);
      scribble(many.f, pics, 7);
      many.draw(&workers);
      EXPECT_EQ(many.px, one.px) << threads << " threads, frame " << frame;
    }
  }
}

TEST(RasterBands, WorkersRunEveryPieceOnce) {
  front::RasterWorkers workers(4);
  for (int count : {0, 1, 5, 200}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    workers.run(count, [&](int i) { ++runs[static_cast<size_t>(i)]; });
    for (int i = 0; i < count; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << i << " of " << count;
  }
  // runs back to back, as frames come: a worker that wakes late for one run must
  // neither stray into the next nor hold it up
  int total = 0;
  for (int r = 0; r < 20000; ++r) {
    std::atomic<int> pieces{0};
    workers.run(3, [&](int) { ++pieces; });
    total += pieces.load();
  }
  EXPECT_EQ(total, 60000);
}

TEST(RasterDraw, BadRectanglesAndTurnsDrawNothingAndBreakNothing) {
  const RasterImage img = solid(8, 8, {255, 255, 255, 255});
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  Frame fr(16, 16);
  fr.f.draw(img, img.bounds(), {nan, 0, 8, 8}, {}, RasterBlend::Over);
  fr.f.draw(img, img.bounds(), {0, 0, inf, 8}, {}, RasterBlend::Over);
  fr.f.draw(img, img.bounds(), {0, 0, -5, 8}, {}, RasterBlend::Over);
  fr.f.draw(img, img.bounds(), {1e30f, 1e30f, 8, 8}, {}, RasterBlend::Over);
  fr.f.draw(img, img.bounds(), {0, 0, 1e-6f, 1e-6f}, {}, RasterBlend::Over);
  fr.f.drawTurned(img, img.bounds(), {0, 0, 8, 8}, 4, 4, nan, false, false, {}, RasterBlend::Over);
  fr.f.drawTurned(img, img.bounds(), {0, 0, 8, 8}, nan, 4, 30, false, false, {}, RasterBlend::Over);
  fr.f.draw(img, {-5, -5, 100, 100}, {0, 0, 0.5f, 0.5f}, {}, RasterBlend::Over);
  fr.f.draw(img, {6, 6, 2, 2}, {0, 0, 8, 8}, {}, RasterBlend::Over);  // an empty source
  fr.f.fill({5, 5, 2, 2}, {255, 0, 0, 255});
  fr.f.draw(RasterImage(), {0, 0, 4, 4}, {0, 0, 4, 4}, {}, RasterBlend::Over);
  fr.draw();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(fr.at(x, y), (Rgb{0, 0, 0})) << x << "," << y;
}

}  // namespace

namespace {

// A disc of opaque colour fading to nothing over its last texels, as the game's
// planets are: an opaque middle with a soft rim.
RasterImage softDisc(int side, std::array<uint8_t, 3> rgb) {
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
  const float c = static_cast<float>(side) * 0.5f;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
      uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
      p[0] = static_cast<uint8_t>(rgb[0] ^ (x * 7));
      p[1] = static_cast<uint8_t>(rgb[1] ^ (y * 5));
      p[2] = rgb[2];
      p[3] = static_cast<uint8_t>(std::clamp((c - d) * 64.0f, 0.0f, 255.0f));
    }
  return RasterImage::fromRgba(px.data(), side, side);
}

// One recorded draw, with the clip it is drawn in.
using Draw = std::function<void(RasterFrame&)>;

std::vector<Draw> pile(const std::vector<RasterImage>& pics, uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(-30, 150), size(20, 110), turn(-200, 200);
  std::uniform_int_distribution<int> byte(0, 255), pick(0, static_cast<int>(pics.size()) - 1), kind(0, 9);
  std::vector<Draw> draws;
  for (int i = 0; i < count; ++i) {
    const RasterImage* p = &pics[static_cast<size_t>(pick(rng))];
    // most draws as they are or tinted in colour only (these hide what is behind
    // their opaque texels), some faded, a few adding light
    RasterTint t{};
    if (i % 3 == 1) t = {static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), 255, 255};
    if (i % 5 == 2) t.a = static_cast<uint8_t>(byte(rng) | 1);
    const RasterBlend blend = i % 11 == 0 ? RasterBlend::Add : RasterBlend::Over;
    const RasterBox clip{byte(rng) / 4, byte(rng) / 4, 100 + byte(rng), 100 + byte(rng)};
    const bool clipped = i % 4 == 0, smooth = i % 6 != 0;
    const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), deg = turn(rng);
    const int k = kind(rng);
    const int fx = byte(rng) - 40, fy = byte(rng) - 40, fw = byte(rng) / 2, fh = byte(rng) / 2;
    draws.push_back([=](RasterFrame& f) {
      if (clipped) f.setClip(clip);
      if (k == 0) {
        f.fill({fx, fy, fx + fw, fy + fh}, t, blend);
      } else if (k < 3) {
        f.draw(*p, p->bounds(), {std::round(x), std::round(y), static_cast<float>(p->width()),
                                 static_cast<float>(p->height())}, t, blend);
      } else if (k < 5) {
        f.draw(*p, p->bounds(), {x, y, w, h}, t, blend, smooth);
      } else {
        f.drawTurned(*p, p->bounds(), {x, y, w, h}, w * 0.5f, h * 0.5f, deg, k == 9, false, t, blend, smooth);
      }
      f.clearClip();
    });
  }
  return draws;
}

}  // namespace

// Pixels an opaque draw covers later are not drawn at all: the frame must be the
// very one each draw gives drawn on its own over what came before.
TEST(RasterHidden, DrawsCoveredByLaterOpaqueOnesGiveTheFrameOfEachDrawnAlone) {
  std::vector<RasterImage> pics;
  pics.push_back(softDisc(64, {200, 120, 40}));
  pics.push_back(softDisc(37, {20, 220, 140}));
  pics.push_back(solid(48, 30, {90, 60, 250, 255}));
  pics.push_back(ramp(16, 16));
  pics.push_back(solid(30, 30, {250, 250, 250, 200}));
  // the last with more draws on a few rows than the frame keeps track of
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    const std::vector<Draw> draws = pile(pics, seed, seed == 4 ? 20000 : 400);
    Frame all(211, 197, 0x102030);
    for (const Draw& d : draws) d(all.f);
    all.draw();
    Frame alone(211, 197, 0x102030);
    alone.draw();
    for (const Draw& d : draws) {
      alone.f.begin(alone.px.data(), alone.w, alone.h, alone.w * 4);
      d(alone.f);
      alone.f.end(nullptr);
    }
    ASSERT_EQ(all.px.size(), alone.px.size());
    int differ = 0, firstAt = -1;
    for (size_t i = 0; i < all.px.size(); ++i)
      if (all.px[i] != alone.px[i]) {
        if (firstAt < 0) firstAt = static_cast<int>(i);
        ++differ;
      }
    EXPECT_EQ(differ, 0) << "seed " << seed << ", first at " << firstAt % all.w << "," << firstAt / all.w;
  }
}

// The sampler takes four pixels a step and the last few one by one: a draw cut by a
// clip at any pixel gives the pixels of the whole draw, so both give the same words.
TEST(RasterHidden, FourPixelStepsAndSinglePixelsSampleAlike) {
  const RasterImage disc = softDisc(50, {180, 90, 255});
  const RasterImage r = ramp(16, 16);
  for (const RasterImage* p : {&disc, &r})
    for (RasterBlend blend : {RasterBlend::Over, RasterBlend::Add})
      for (RasterTint t : {RasterTint{}, RasterTint{255, 100, 30, 180}}) {
        Frame whole(120, 40, 0x405060);
        whole.f.draw(*p, p->bounds(), {3.3f, 1.6f, 93.7f, 35.1f}, t, blend);
        whole.draw();
        for (int cut = 1; cut <= 7; ++cut) {
          Frame part(120, 40, 0x405060);
          part.f.setClip({3 + cut, 0, 120, 40});
          part.f.draw(*p, p->bounds(), {3.3f, 1.6f, 93.7f, 35.1f}, t, blend);
          part.draw();
          for (int y = 0; y < 40; ++y)
            for (int x = 3 + cut; x < 120; ++x)
              ASSERT_EQ(part.at(x, y), whole.at(x, y)) << "cut " << cut << " at " << x << "," << y;
        }
      }
}
