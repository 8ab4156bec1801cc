// Painting away from the frame: a picture cut into bands on several threads is the
// picture painted at once, a hurried picture is painted by the caller too, a past
// deadline leaves the work queued, and each picture is painted as its description
// says and handed over once.
#ifdef PI_HAVE_SDL
#include "sdl/PainterQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using front::PaintQueue;
using front::PixelLayout;

eng::Sprite picture(const std::string& key, int w, int h) {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = key;
  d->width = w;
  d->height = h;
  eng::Shape sky;
  sky.kind = eng::ShapeKind::Rect;
  sky.w = static_cast<float>(w) * 0.8f;
  sky.h = static_cast<float>(h) * 0.9f;
  sky.fill = {0.1f, 0.2f, 0.5f, 1};
  sky.fill2 = {0.5f, 0.1f, 0.2f, 1};
  sky.gradient = eng::Gradient::Vertical;
  d->shapes.push_back(sky);
  eng::Shape stars;
  stars.kind = eng::ShapeKind::Stars;
  stars.count = 200;
  stars.seed = 9;
  d->shapes.push_back(stars);
  return d;
}

TEST(PaintQueue, BandsOnSeveralThreadsMakeThePictureOfOnePainting) {
  for (PixelLayout layout : {PixelLayout::StraightRgba, PixelLayout::PremultipliedArgb}) {
    PaintQueue q(layout, 3);
    const eng::Sprite s = picture("big", 300, 400);
    ASSERT_GE(400 / PaintQueue::bandRows(300), 3);  // really several bands
    q.request(s->key, s);
    q.finishAll();
    std::vector<PaintQueue::Painted> done = q.take();
    ASSERT_EQ(done.size(), 1u);
    const front::PaintedPixels& px = done[0].pixels;
    // the same rows, painted at once
    std::vector<uint32_t> whole(static_cast<size_t>(300) * 400);
    front::paintRows(*s, 0, 400, layout, reinterpret_cast<uint8_t*>(whole.data()), 300 * 4);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 300; ++x)
        ASSERT_EQ(px.words[static_cast<size_t>(y) * px.stride + static_cast<size_t>(x)],
                  whole[static_cast<size_t>(y) * 300 + static_cast<size_t>(x)])
            << x << "," << y;
    const front::RasterCoverage c = front::scanCoverage(whole.data(), 300, 0, 400, 300);
    EXPECT_EQ(px.coverage.content, c.content);
    EXPECT_EQ(px.coverage.opaque, c.opaque);
    if (layout == PixelLayout::PremultipliedArgb) {
      // the software frame's padding: a zero column and row
      EXPECT_EQ(px.stride, 301u);
      for (int y = 0; y <= 400; ++y) EXPECT_EQ(px.words[static_cast<size_t>(y) * px.stride + 300], 0u) << y;
      for (int x = 0; x < 301; ++x) EXPECT_EQ(px.words[400 * px.stride + static_cast<size_t>(x)], 0u) << x;
    }
  }
}

TEST(PaintQueue, AHurriedPictureIsPaintedByTheCallerAndHandedOverOnce) {
  PaintQueue q(PixelLayout::PremultipliedArgb, 0);
  const eng::Sprite s = picture("p", 64, 64);
  q.request("p", s);
  q.request("p", s);  // asked twice, painted once
  EXPECT_TRUE(q.queued("p"));
  EXPECT_TRUE(q.take().empty());  // nobody paints without threads until hurried
  EXPECT_TRUE(q.hurry("p", PaintQueue::Clock::time_point::max()));
  EXPECT_TRUE(q.queued("p"));
  EXPECT_EQ(q.take().size(), 1u);
  EXPECT_FALSE(q.queued("p"));
  EXPECT_TRUE(q.take().empty());
  EXPECT_FALSE(q.hurry("unknown", PaintQueue::Clock::time_point::max()));
}

TEST(PaintQueue, APastDeadlineLeavesThePictureQueuedForLater) {
  PaintQueue q(PixelLayout::StraightRgba, 0);
  q.request("late", picture("late", 200, 200));
  EXPECT_FALSE(q.hurry("late", PaintQueue::Clock::now() - std::chrono::milliseconds(1)));
  EXPECT_TRUE(q.queued("late"));
  EXPECT_TRUE(q.take().empty());
  EXPECT_TRUE(q.hurry("late", PaintQueue::Clock::time_point::max()));
  EXPECT_EQ(q.take().size(), 1u);
}

// Twelve pictures of different sizes on two threads: each comes back once, under its
// own key and description, holding what painting that description at once gives.
TEST(PaintQueue, ThreadsPaintEveryPictureQueuedAsItsDescriptionSays) {
  PaintQueue q(PixelLayout::StraightRgba, 2);
  std::vector<eng::Sprite> asked;
  for (int i = 0; i < 12; ++i) {
    asked.push_back(picture("p" + std::to_string(i), 40 + i, 90 - i));
    q.request(asked.back()->key, asked.back());
  }
  q.finishAll();
  std::vector<PaintQueue::Painted> done = q.take();
  ASSERT_EQ(done.size(), asked.size());
  std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.desc->width < b.desc->width; });
  for (size_t i = 0; i < asked.size(); ++i) {
    const eng::SpriteDesc& s = *asked[i];
    SCOPED_TRACE(s.key);
    EXPECT_EQ(done[i].key, s.key);
    EXPECT_EQ(done[i].desc, asked[i]);
    EXPECT_FALSE(q.queued(s.key));
    std::vector<uint32_t> whole(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    front::paintRows(s, 0, s.height, PixelLayout::StraightRgba, reinterpret_cast<uint8_t*>(whole.data()), s.width * 4);
    const front::PaintedPixels& px = done[i].pixels;
    ASSERT_GE(px.stride, static_cast<size_t>(s.width));
    size_t differing = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        differing += px.words[static_cast<size_t>(y) * px.stride + static_cast<size_t>(x)] !=
                     whole[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
    EXPECT_EQ(differing, 0u);
    const front::RasterCoverage c = front::scanCoverage(whole.data(), s.width, 0, s.height, s.width);
    EXPECT_EQ(px.coverage.content, c.content);
    EXPECT_EQ(px.coverage.opaque, c.opaque);
  }
  EXPECT_TRUE(q.take().empty());
}

}  // namespace
#endif
