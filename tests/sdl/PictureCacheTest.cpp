// Pictures kept between runs: a picture painted once comes back from the file as it
// was painted; a file of another build or layout, damaged, cut short, too large or
// a link in its place is never trusted, and the next save writes a good one (never
// through the link); a replay's read-only cache writes nothing; a description that
// changed is painted again.
#ifdef PI_HAVE_SDL
#include "sdl/PictureCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sdl/PainterQueue.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using front::PaintQueue;
using front::PictureCache;
using front::PixelLayout;
using plat::testing::readBytes;
using plat::testing::TempFolder;
using plat::testing::writeBytes;

constexpr PixelLayout kLayout = PixelLayout::PremultipliedArgb;
constexpr const char* kBuild = "1.0.0+abc123";

eng::Sprite picture(const std::string& key, int w, int h, float tint = 0.5f) {
  auto d = std::make_shared<eng::SpriteDesc>();
  d->key = key;
  d->width = w;
  d->height = h;
  eng::Shape disc;
  disc.kind = eng::ShapeKind::Circle;
  disc.r = static_cast<float>(std::min(w, h)) * 0.4f;
  disc.fill = {tint, 0.2f, 0.7f, 1};
  d->shapes.push_back(disc);
  eng::Shape stars;
  stars.kind = eng::ShapeKind::Stars;
  stars.count = 40;
  stars.seed = 5;
  d->shapes.push_back(stars);
  return d;
}

// The picture of `s` as a queue delivers it, with or without a cache.
PaintQueue::Painted paintThrough(const eng::Sprite& s, const std::shared_ptr<PictureCache>& cache, int threads = 2) {
  PaintQueue q(kLayout, threads);
  if (cache) q.setCache(cache);
  q.request(s->key, s);
  q.finishAll();
  std::vector<PaintQueue::Painted> done = q.take();
  EXPECT_EQ(done.size(), 1u);
  return done.empty() ? PaintQueue::Painted{} : std::move(done[0]);
}

std::vector<uint32_t> texels(const front::PaintedPixels& px) {
  std::vector<uint32_t> out;
  for (int y = 0; y <= px.height; ++y)
    for (size_t x = 0; x < px.stride; ++x)
      if (y < px.height || kLayout == PixelLayout::PremultipliedArgb) out.push_back(px.words[static_cast<size_t>(y) * px.stride + x]);
  return out;
}

// A cache file holding the picture of `s`, saved by the queue that painted it as the
// queue ends.
void keepOnce(const std::filesystem::path& file, const eng::Sprite& s) {
  auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
  paintThrough(s, cache);
  EXPECT_FALSE(cache->unsaved());
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(PictureCache, APictureKeptInOneRunIsReadInTheNextAsItWasPaintedAndNotPaintedAgain) {
  TempFolder dir;
  const auto file = dir / "pictures.cache";
  const eng::Sprite s = picture("planet/1", 90, 70);
  const PaintQueue::Painted painted = paintThrough(s, nullptr);
  keepOnce(file, s);

  auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
  ASSERT_EQ(cache->size(), 1u);
  const PaintQueue::Painted read = paintThrough(s, cache);
  EXPECT_EQ(texels(read.pixels), texels(painted.pixels));
  EXPECT_EQ(read.pixels.coverage.content, painted.pixels.coverage.content);
  EXPECT_EQ(read.pixels.coverage.opaque, painted.pixels.coverage.opaque);
  // read, not painted: nothing new to keep
  EXPECT_FALSE(cache->unsaved());

  // texels planted under the same key and description come out as planted: the
  // queue reads them rather than paint
  std::vector<front::PictureCacheEntry> entries(1);
  entries[0].key = s->key;
  entries[0].hash = front::descHash(*s);
  entries[0].width = 90;
  entries[0].height = 70;
  entries[0].coverage = painted.pixels.coverage;
  std::vector<std::vector<uint32_t>> planted{std::vector<uint32_t>(90 * 70, 0xff336699u)};
  writeBytes(file, front::encodePictureFile(entries, planted, kBuild, kLayout));
  const PaintQueue::Painted plantedRead =
      paintThrough(s, std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite), 0);
  EXPECT_EQ(plantedRead.pixels.words[0], 0xff336699u);
  EXPECT_EQ(plantedRead.pixels.words[69 * plantedRead.pixels.stride + 89], 0xff336699u);
  // the software frame's padding is there as a painter leaves it
  EXPECT_EQ(plantedRead.pixels.words[90], 0u);
  EXPECT_EQ(plantedRead.pixels.words[70 * plantedRead.pixels.stride], 0u);
}

TEST(PictureCache, AChangedDescriptionIsPaintedAgainAndReplacesTheKeptPicture) {
  TempFolder dir;
  const auto file = dir / "pictures.cache";
  keepOnce(file, picture("boss/3", 64, 64, 0.1f));
  const eng::Sprite changed = picture("boss/3", 64, 64, 0.9f);
  auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
  EXPECT_FALSE(cache->find("boss/3", front::descHash(*changed)));
  const PaintQueue::Painted p = paintThrough(changed, cache);
  EXPECT_EQ(texels(p.pixels), texels(paintThrough(changed, nullptr).pixels));
  ASSERT_TRUE(cache->save());
  PictureCache again(file, kBuild, kLayout, PictureCache::Mode::ReadOnly);
  EXPECT_EQ(again.size(), 1u);
  EXPECT_TRUE(again.find("boss/3", front::descHash(*changed)));
}

// Each way a file can be wrong, and whether the index is still trusted (a damaged
// picture is found, fails its checksum when read, and is painted instead).
struct Spoilt {
  const char* what;
  std::string (*spoil)(std::string good, const eng::Sprite& s);
  bool indexTrusted;
};

// A whole good file of the picture of `s`, painted, for `build` and `layout`.
std::string fileFor(const eng::Sprite& s, const char* build, PixelLayout layout) {
  const PaintQueue::Painted p = paintThrough(s, nullptr);
  std::vector<front::PictureCacheEntry> e(1);
  e[0].key = s->key;
  e[0].hash = front::descHash(*s);
  e[0].width = p.pixels.width;
  e[0].height = p.pixels.height;
  e[0].coverage = p.pixels.coverage;
  std::vector<uint32_t> t;
  for (int y = 0; y < p.pixels.height; ++y)
    for (int x = 0; x < p.pixels.width; ++x) t.push_back(p.pixels.words[static_cast<size_t>(y) * p.pixels.stride + static_cast<size_t>(x)]);
  return front::encodePictureFile(e, {t}, build, layout);
}

TEST(PictureCache, AFileOfAnotherBuildDamagedCutShortOrTooLargeIsPaintedAnewAndRewritten) {
  const std::vector<Spoilt> cases{
      // whole and good, but not this build's or this layout's
      {"another build", [](std::string, const eng::Sprite& s) { return fileFor(s, "0.9.0+old", kLayout); }, false},
      {"another layout",
       [](std::string, const eng::Sprite& s) { return fileFor(s, kBuild, PixelLayout::StraightRgba); }, false},
      {"a byte of the header changed", [](std::string b, const eng::Sprite&) { b[3] ^= 0x10; return b; }, false},
      {"a byte of the index changed", [](std::string b, const eng::Sprite&) { b[40] ^= 0x01; return b; }, false},
      {"a texel changed", [](std::string b, const eng::Sprite&) { b[b.size() - 7] ^= 0x01; return b; }, true},
      {"cut inside the index", [](std::string b, const eng::Sprite&) { return b.substr(0, 30); }, false},
      {"cut inside the texels", [](std::string b, const eng::Sprite&) { return b.substr(0, b.size() - 100); }, false},
      {"empty", [](std::string, const eng::Sprite&) { return std::string(); }, false},
      {"too large",
       [](std::string b, const eng::Sprite&) {
         b.resize(front::kPictureCacheMaxBytes + 1);
         return b;
       },
       false},
  };
  const eng::Sprite s = picture("relic/2", 80, 60);
  const std::vector<uint32_t> painted = texels(paintThrough(s, nullptr).pixels);
  for (const Spoilt& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const auto file = dir / "pictures.cache";
    keepOnce(file, s);
    ASSERT_EQ(readBytes(file), fileFor(s, kBuild, kLayout));  // the file the others spoil
    writeBytes(file, c.spoil(readBytes(file), s));
    auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
    EXPECT_EQ(cache->find(s->key, front::descHash(*s)).has_value(), c.indexTrusted);
    // what the player sees is the painted picture all the same
    EXPECT_EQ(texels(paintThrough(s, cache).pixels), painted);
    // and the next start reads a good file, saved as the queue ended
    EXPECT_FALSE(cache->unsaved());
    auto next = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
    EXPECT_EQ(next->size(), 1u);
    EXPECT_EQ(texels(paintThrough(s, next).pixels), painted);
    EXPECT_FALSE(next->unsaved());
  }
}

TEST(PictureCache, ALinkInThePlaceOfTheFileIsNeitherReadNorWrittenThrough) {
  TempFolder dir;
  const eng::Sprite s = picture("icon/gold", 48, 48);
  // a good cache elsewhere, and another file the link could lead a write to
  const auto good = dir / "elsewhere.cache";
  keepOnce(good, s);
  const std::string goodBytes = readBytes(good);
  const auto file = dir / "pictures.cache";
  ASSERT_EQ(::symlink(good.c_str(), file.c_str()), 0);
  auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadWrite);
  EXPECT_EQ(cache->size(), 0u);
  paintThrough(s, cache);
  // the link was replaced by a file of the game's own; what it pointed at is untouched
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(readBytes(good), goodBytes);
  EXPECT_EQ(PictureCache(file, kBuild, kLayout, PictureCache::Mode::ReadOnly).size(), 1u);
}

TEST(PictureCache, AReadOnlyCacheReadsKeptPicturesAndWritesNothing) {
  TempFolder dir;
  const auto file = dir / "pictures.cache";
  const eng::Sprite kept = picture("avatar/0/0", 40, 50);
  keepOnce(file, kept);
  const std::string before = readBytes(file);
  {
    auto cache = std::make_shared<PictureCache>(file, kBuild, kLayout, PictureCache::Mode::ReadOnly);
    EXPECT_EQ(texels(paintThrough(kept, cache).pixels), texels(paintThrough(kept, nullptr).pixels));
    // a picture the file lacks is painted, and not kept
    paintThrough(picture("avatar/1/0", 40, 50), cache);
    EXPECT_FALSE(cache->unsaved());
    EXPECT_TRUE(cache->save());
  }
  EXPECT_EQ(readBytes(file), before);
  // nor does a read-only cache make a file where there was none
  const auto none = dir / "none.cache";
  {
    auto cache = std::make_shared<PictureCache>(none, kBuild, kLayout, PictureCache::Mode::ReadOnly);
    paintThrough(kept, cache);
    cache->save();
  }
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(PictureCache, TheIndexRefusesCountsAndSizesPastItsBounds) {
  const std::string good = [] {
    std::vector<front::PictureCacheEntry> e(1);
    e[0].key = "k";
    e[0].width = 2;
    e[0].height = 2;
    return front::encodePictureFile(e, {std::vector<uint32_t>(4, 1)}, kBuild, kLayout);
  }();
  const auto parse = [](const std::string& b) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    return front::parsePictureIndex(bytes, b.size(), kBuild, kLayout);
  };
  ASSERT_TRUE(parse(good));
  // a width past the largest picture, with the index's checksum made right again: the
  // sizes are checked for themselves, not only by the checksum
  std::vector<front::PictureCacheEntry> wide(1);
  wide[0].key = "k";
  wide[0].width = front::kMaxSpriteSide + 1;
  wide[0].height = 1;
  std::string b = front::encodePictureFile(wide, {std::vector<uint32_t>(size_t(front::kMaxSpriteSide) + 1, 0)}, kBuild, kLayout);
  EXPECT_FALSE(parse(b));
  // two pictures under one key
  std::vector<front::PictureCacheEntry> twice(2);
  for (auto& e : twice) {
    e.key = "same";
    e.width = e.height = 1;
  }
  EXPECT_FALSE(parse(front::encodePictureFile(twice, {{7}, {8}}, kBuild, kLayout)));
  // a picture said to lie past the end of the file
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(good.data()), good.size());
  EXPECT_FALSE(front::parsePictureIndex(bytes.first(good.size() - 1), good.size() - 1, kBuild, kLayout));
}

}  // namespace
#endif
