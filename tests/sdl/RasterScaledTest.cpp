// Pictures the software frame draws scaled: one kept at a size and place is sampled
// once and copied from then on, to the very pixels of sampling it each frame; a
// text's picture, which changes, is always sampled; copies are let go and stay
// within their budget; and the full-load field samples no more of a large frame
// than of a 1280 x 720 one.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "field/CsGameManager.h"
#include "field/CsPlanet.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"
#include "sdl/PainterRaster.h"
#include "tests/support/GameFixture.h"

namespace {

using front::Picture;
using front::RasterTarget;

// A picture of w x h texels made by `target`: a ramp of colour whose alpha falls
// towards the right, with an empty margin, so edges, blending and fractions all show.
std::unique_ptr<Picture> pattern(RasterTarget& target, int w, int h, uint32_t seed, bool additive = false,
                                 bool smooth = true) {
  front::PaintedPixels px = front::PaintedPixels::make(w, h, front::PixelLayout::PremultipliedArgb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = 0;
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
        const uint32_t a = 255 - static_cast<uint32_t>(x * 150 / w);
        const uint32_t r = (static_cast<uint32_t>(x * 37) + seed) % 256 * a / 255;
        const uint32_t g = (static_cast<uint32_t>(y * 53) + seed * 7) % 256 * a / 255;
        const uint32_t b = (static_cast<uint32_t>((x ^ y) * 29) + seed * 3) % 256 * a / 255;
        v = a << 24 | r << 16 | g << 8 | b;
      }
      px.words[static_cast<size_t>(y) * px.stride + static_cast<size_t>(x)] = v;
    }
  px.coverage = front::scanCoverage(px.words.get(), w, 0, h, px.stride);
  return target.makePicture(std::move(px), {additive, smooth});
}

struct Draw {
  const char* name;
  SDL_FRect dst;
  SDL_Color tint;
  bool additive, smooth;
};

const Draw kDraws[] = {
    {"enlarged at a fraction of a pixel", {10.3f, 7.6f, 37.4f, 21.9f}, {255, 255, 255, 255}, false, true},
    {"shrunk", {3.5f, 40.25f, 13.0f, 9.5f}, {255, 255, 255, 255}, false, true},
    {"tinted and faded", {20.7f, 12.1f, 30.0f, 30.0f}, {200, 120, 255, 160}, false, true},
    {"additive light", {2.4f, 30.9f, 41.0f, 26.3f}, {255, 255, 255, 255}, true, true},
    {"nearest texel", {30.2f, 2.8f, 33.3f, 17.7f}, {255, 255, 255, 255}, false, false},
    {"off the frame's top and right", {50.6f, -9.2f, 28.0f, 25.0f}, {255, 255, 255, 255}, false, true},
    // its first pixel drawn is not its left one
    {"off the frame's left", {-4.4f, 20.9f, 41.0f, 26.3f}, {255, 255, 255, 255}, true, true},
};

constexpr int kW = 64, kH = 48;

// A frame's colours (the top byte of a word drawn over is not kept).
using Colours = std::vector<uint32_t>;

// One frame of the draws (picture i at draws[i]) over a coloured panel.
Colours frameOf(RasterTarget& target, const std::vector<const Picture*>& pics, const std::vector<Draw>& draws) {
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  target.begin(px.data(), kW, kH, kW * 4);
  target.fill({0, 0, kW, kH / 2}, {40, 90, 160, 255});
  for (size_t i = 0; i < pics.size(); ++i)
    target.draw(*pics[i], {0, 0, pics[i]->width(), pics[i]->height()}, draws[i].dst, draws[i].tint);
  target.end();
  for (uint32_t& v : px) v &= 0xFFFFFFu;
  return px;
}
Colours frameOf(RasterTarget& target, const Picture& pic, const Draw& d) { return frameOf(target, {&pic}, {d}); }

// The same frame from a target that has drawn nothing before, so that it samples
// every picture; picture i of the pattern seeded seeds[i].
Colours sampledFrame(const std::vector<Draw>& draws, const std::vector<uint32_t>& seeds) {
  RasterTarget fresh(1);
  std::vector<std::unique_ptr<Picture>> kept;
  std::vector<const Picture*> pics;
  for (size_t i = 0; i < draws.size(); ++i) {
    kept.push_back(pattern(fresh, 24, 16, seeds[i], draws[i].additive, draws[i].smooth));
    pics.push_back(kept.back().get());
  }
  return frameOf(fresh, pics, draws);
}
Colours sampledFrame(const Draw& d, uint32_t seed = 1) { return sampledFrame(std::vector<Draw>{d}, {seed}); }

// Where two frames differ first by more than `levels` in a channel, or "" when
// they do not.
std::string firstDifference(const Colours& got, const Colours& want, int levels = 0) {
  auto apart = [&](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > levels) return true;
    return false;
  };
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (apart(got[i], want[i]))
      return "pixel " + std::to_string(i % kW) + "," + std::to_string(i / kW) + ": " + std::to_string(got[i]) +
             " where sampling gives " + std::to_string(want[i]);
  return got.size() == want.size() ? "" : "sizes differ";
}

TEST(RasterScaled, APictureKeptAtOneScaledSizeIsSampledOnceAndCopiedToTheSamePixels) {
  // copies are sampled in bands on the target's threads too
  for (const int threads : {1, 3})
    for (const Draw& d : kDraws) {
      SCOPED_TRACE(std::string(d.name) + ", threads " + std::to_string(threads));
      const Colours want = sampledFrame(d);
      RasterTarget target(threads);
      auto pic = pattern(target, 24, 16, 1, d.additive, d.smooth);
      for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(firstDifference(frameOf(target, *pic, d), want), "");
        // sampled in the first frame only; copied from the second on
        const bool copied = frame > 0;
        EXPECT_EQ(target.counts().sampled, copied ? 0u : 1u);
        EXPECT_EQ(target.scaledCopies(), copied ? 1u : 0u);
      }
    }
}

TEST(RasterScaled, APictureThatMovesOrKeepsChangingSizeIsSampledEachFrame) {
  RasterTarget moves(1), grows(1);
  auto moving = pattern(moves, 24, 16, 1), growing = pattern(grows, 24, 16, 1);
  for (int frame = 0; frame < 6; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const float f = static_cast<float>(frame);
    const Draw there{"moving", {5.0f + 0.37f * f, 6.0f, 40.0f, 30.0f}, {255, 255, 255, 255}, false, true};
    EXPECT_EQ(firstDifference(frameOf(moves, *moving, there), sampledFrame(there)), "");
    const Draw larger{"growing", {7.5f, 3.25f, 41.0f + f, 31.0f + f}, {255, 255, 255, 255}, false, true};
    EXPECT_EQ(firstDifference(frameOf(grows, *growing, larger), sampledFrame(larger)), "");
  }
  EXPECT_EQ(moves.scaledCopies(), 0u);
  EXPECT_EQ(grows.scaledCopies(), 0u);
}

TEST(RasterScaled, ATextsPictureIsAlwaysSampledSinceItsTexelsChange) {
  RasterTarget target(1);
  auto text = target.makeDynamic(8, 8);
  ASSERT_NE(text, nullptr);
  const Draw d{"text", {4.0f, 4.0f, 24.0f, 24.0f}, {255, 255, 255, 255}, false, true};
  const std::vector<uint32_t> red(64, 0xFFFF0000u), blue(64, 0xFF0000FFu);
  target.update(*text, red.data(), 0);
  for (int i = 0; i < 3; ++i) frameOf(target, *text, d);
  target.update(*text, blue.data(), 0);
  const Colours px = frameOf(target, *text, d);
  EXPECT_EQ(px[static_cast<size_t>(16) * kW + 16], 0x0000FFu) << "the text's new texels show";
  EXPECT_EQ(target.scaledCopies(), 0u);
}

TEST(RasterScaled, CopiesAreLetGoOnceNotDrawnAndStayWithinTheirBudget) {
  RasterTarget target(1);
  const Draw d = kDraws[0];
  {
    auto pic = pattern(target, 24, 16, 1);
    for (int i = 0; i < 3; ++i) frameOf(target, *pic, d);
    EXPECT_EQ(target.scaledCopies(), 1u);
    EXPECT_GT(target.scaledBytes(), 0u);
  }
  // a new picture drawn where the freed one was shows its own texels
  auto other = pattern(target, 24, 16, 99);
  const Colours want = sampledFrame(d, 99);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(firstDifference(frameOf(target, *other, d), want), "");
  // not drawn for a while: let go
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  for (int i = 0; i < 30; ++i) {
    target.begin(px.data(), kW, kH, kW * 4);
    target.end();
  }
  EXPECT_EQ(target.scaledCopies(), 0u);
  EXPECT_EQ(target.scaledBytes(), 0u);

  // many large copies: no more than the budget's frames of pixels, and every draw
  // still lands as sampled
  std::vector<std::unique_ptr<Picture>> many;
  std::vector<const Picture*> pics;
  std::vector<Draw> draws;
  std::vector<uint32_t> seeds;
  for (uint32_t i = 0; i < 12; ++i) {
    many.push_back(pattern(target, 24, 16, i));
    pics.push_back(many.back().get());
    const float k = static_cast<float>(i);
    draws.push_back({"large", {0.5f + k, 0.25f + k * 0.5f, 50.0f, 40.0f}, {255, 255, 255, 160}, false, true});
    seeds.push_back(i);
  }
  const Colours all = sampledFrame(draws, seeds);
  const size_t budget = RasterTarget::kScaledFrames * kW * kH * sizeof(uint32_t);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(firstDifference(frameOf(target, pics, draws), all), "");
    EXPECT_LE(target.scaledBytes(), budget);
  }
  EXPECT_LT(target.scaledCopies(), many.size());
  EXPECT_GT(target.scaledCopies(), 0u);
}

front::Fonts& fonts() {
  static front::Fonts f;
  return f;
}

// The software frame of the game's world at one window size.
class SizedFrame {
 public:
  SizedFrame(int w, int h) : w_(w), h_(h), target_(1), painter_(target_, fonts()), px_(static_cast<size_t>(w) * h) {}
  // Draws a frame; the share of its pixels sampled from scaled or turned pictures.
  double draw(const eng::World& world) {
    target_.begin(px_.data(), w_, h_, w_ * 4);
    painter_.draw(world, front::letterbox(w_, h_));
    target_.end();
    painter_.endFrame();
    return static_cast<double>(target_.counts().sampledPixels) / (static_cast<double>(w_) * h_);
  }

 private:
  int w_, h_;
  RasterTarget target_;
  front::Painter painter_;
  std::vector<uint32_t> px_;
};

class RasterScaledField : public GameFixture {};

TEST_F(RasterScaledField, TheFullFieldSamplesNoMoreOfALargeFrameThanOfTheLayoutsOwnSize) {
  enterScene("Game", [](userInfo& u) {
    u.tutorial = 4;
    u._inc = 300;
    u._pro = 300;
    u.putAura = 5;
  });
  auto* g = world().findComponent<CsGameManager>();
  ASSERT_NE(g, nullptr);
  g->openPanel(world().find("achievementPanel", true));
  // every planet in flight, standing in lanes; shots flying at them
  int n = 0;
  for (int k = 1; k <= 5; ++k) {
    auto& pool = *g->planetPool(k);
    for (auto& ref : pool) {
      eng::GameObject* o = ref.get();
      auto* p = o->getComponent<CsPlanet>();
      p->planetHP = 1'000'000'000'000'000;
      p->speed = 0;
      o->setWorldPosition({-4.5f + 1.1f * static_cast<float>(n % 11), -2.5f + 0.72f * static_cast<float>(n / 11), 0});
      o->setActive(true);
      ++n;
    }
    pool.clear();
  }
  ASSERT_GT(n, 20);
  SizedFrame own(1280, 720), full(1920, 1080), phone(2401, 1081);
  double ownShare = 0, fullShare = 0, phoneShare = 0;
  for (int i = 0; i < 6; ++i) {
    while (!g->bullets.empty()) g->attack();
    frames(1);
    // from the third frame on, pictures kept at a size and place are copied
    ownShare = own.draw(world());
    fullShare = full.draw(world());
    phoneShare = phone.draw(world());
  }
  // the turned planets and the flying shots are sampled at every size
  ASSERT_GT(ownShare, 0.5);
  // the picture is 1.5 times larger, not sampled more: the backdrop, the panel and
  // every picture standing still are copied as at 1280 x 720
  EXPECT_LE(fullShare, ownShare * 1.1) << "1280 x 720: " << ownShare << " frames' worth sampled";
  // bars at the sides, the picture 1081 pixels high
  EXPECT_LE(phoneShare * 2401.0 / 1921.0, ownShare * 1.1) << "1280 x 720: " << ownShare << " frames' worth sampled";
}

}  // namespace
#endif
