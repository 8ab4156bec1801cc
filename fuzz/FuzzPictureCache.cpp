// Fuzz target for the kept pictures' file (pictures.cache in the data folder): any
// bytes give an index within its bounds or nothing, never a crash. The first byte
// picks the pixel layout; the rest is the file. An index read has pictures of sane
// sizes with texels inside the file, under distinct keys; written out again with
// those texels it reads back to the same index and the very same bytes, and the
// cache opened on the bytes as a file finds each picture and reads it whole, or
// refuses it by its checksum.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/Crc32.h"
#include "sdl/PictureCache.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

constexpr const char* kBuild = "fuzz+build";

bool same(const front::PictureCacheEntry& a, const front::PictureCacheEntry& b) {
  return a.key == b.key && a.hash == b.hash && a.width == b.width && a.height == b.height &&
         a.coverage.opaque == b.coverage.opaque && a.coverage.content == b.coverage.content && a.offset == b.offset &&
         a.crc == b.crc;
}

std::filesystem::path scratch() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("pi-fuzz-pictures-" + std::to_string(getpid()) + ".cache");
  return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto layout = data[0] & 1 ? front::PixelLayout::PremultipliedArgb : front::PixelLayout::StraightRgba;
  const std::span<const uint8_t> file(data + 1, size - 1);
  const auto index = front::parsePictureIndex(file, file.size(), kBuild, layout);
  if (!index) return 0;
  check(index->size() <= front::kPictureCacheMaxEntries);
  std::vector<std::vector<uint32_t>> texels;
  for (const front::PictureCacheEntry& e : *index) {
    check(!e.key.empty() && e.key.size() <= front::kPictureCacheMaxKey);
    check(e.width >= 1 && e.height >= 1 && e.width <= front::kMaxSpriteSide && e.height <= front::kMaxSpriteSide);
    const front::RasterBox& b = e.coverage.content;
    check(b.x0 >= 0 && b.x1 >= 0 && b.y0 >= 0 && b.y1 >= 0 && b.x0 <= e.width && b.x1 <= e.width &&
          b.y0 <= e.height && b.y1 <= e.height);
    check(e.offset <= file.size() && e.bytes() <= file.size() - e.offset);
    std::vector<uint32_t> t(static_cast<size_t>(e.bytes() / 4));
    std::memcpy(t.data(), file.data() + e.offset, static_cast<size_t>(e.bytes()));
    texels.push_back(std::move(t));
  }
  for (size_t i = 0; i < index->size(); ++i)
    for (size_t j = i + 1; j < index->size(); ++j) check((*index)[i].key != (*index)[j].key);

  // written out again: the same index, and bytes that write out the same once more
  std::vector<front::PictureCacheEntry> again = *index;
  const std::string bytes = front::encodePictureFile(again, texels, kBuild, layout);
  const std::span<const uint8_t> out(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const auto reread = front::parsePictureIndex(out, out.size(), kBuild, layout);
  check(reread && reread->size() == again.size());
  for (size_t i = 0; i < again.size(); ++i) check(same((*reread)[i], again[i]));
  std::vector<front::PictureCacheEntry> third = *reread;
  check(front::encodePictureFile(third, texels, kBuild, layout) == bytes);

  // the cache on the fuzzed bytes as a file: each picture found, read whole when its
  // texels match their checksum and refused when not
  {
    std::ofstream f(scratch(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  front::PictureCache cache(scratch(), kBuild, layout, front::PictureCache::Mode::ReadOnly);
  check(cache.size() == index->size());
  for (size_t i = 0; i < index->size(); ++i) {
    const front::PictureCacheEntry& e = (*index)[i];
    const auto found = cache.find(e.key, e.hash);
    check(found && same(*found, e));
    std::vector<uint32_t> rows(static_cast<size_t>(e.width + 1) * static_cast<size_t>(e.height));
    const bool read = cache.load(*found, rows.data(), static_cast<size_t>(e.width + 1));
    check(read == (eng::crc32(texels[i].data(), texels[i].size() * 4) == e.crc));
    if (read)
      for (int y = 0; y < e.height; ++y)
        check(std::memcmp(rows.data() + static_cast<size_t>(y) * static_cast<size_t>(e.width + 1),
                          texels[i].data() + static_cast<size_t>(y) * static_cast<size_t>(e.width),
                          static_cast<size_t>(e.width) * 4) == 0);
  }
  std::filesystem::remove(scratch());
  return 0;
}
