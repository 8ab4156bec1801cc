// Pictures painted in an earlier run, kept in one file of the data folder so that the
// next start shows its first scene without painting it again. The file belongs to
// one build and one pixel layout: a file of another build, or one that is damaged,
// truncated or too large, is read as empty and written anew with what this run
// paints. Each picture carries the hash of the description it was painted from and
// a checksum of its texels, checked when it is read.
//
//   PictureCache cache(folder / pictureCacheFile(layout), buildName(), layout, PictureCache::Mode::ReadWrite);
//   if (const auto e = cache.find(key, descHash(desc))) cache.load(*e, words, stride);
//   ... cache.keep(key, hash, width, height, words, stride, coverage); cache.save();
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Sprite.h"
#include "sdl/Raster.h"
#include "sdl/RasterFrame.h"

namespace front {

// The file of each layout in the data folder: the software renderer's pictures and
// the GPU's are kept apart, so a game switched between them keeps both.
[[nodiscard]] inline std::string_view pictureCacheFile(PixelLayout layout) noexcept {
  return layout == PixelLayout::PremultipliedArgb ? "pictures.cache" : "pictures-gpu.cache";
}

// Bounds of the file: past them it is not read, and a run never writes more.
inline constexpr uint64_t kPictureCacheMaxBytes = 64ull << 20;
inline constexpr uint32_t kPictureCacheMaxEntries = 4096;
inline constexpr size_t kPictureCacheMaxKey = 512;
inline constexpr size_t kPictureCacheMaxBuild = 256;
// The index (everything before the first picture's texels) is read whole at start.
inline constexpr size_t kPictureCacheMaxIndex = 1u << 20;

// A hash of everything a picture is painted from: its size, its pixels per unit and
// every field of every shape, in order.
[[nodiscard]] uint64_t descHash(const eng::SpriteDesc& desc) noexcept;

struct PictureCacheEntry {
  std::string key;
  uint64_t hash = 0;
  int width = 0, height = 0;
  RasterCoverage coverage;
  uint64_t offset = 0;  // where its texels start in the file: width * height words
  uint32_t crc = 0;     // of those texels
  [[nodiscard]] uint64_t bytes() const noexcept { return uint64_t(width) * uint64_t(height) * 4; }
};

// The index of a cache file as read from its first bytes (`head`, at most the whole
// file) when the file is `fileSize` bytes long: nothing when the bytes are not an
// index of `build` and `layout`, when a count or a size is out of its bounds, when a
// picture lies past the end of the file or the index's checksum fails.
[[nodiscard]] std::optional<std::vector<PictureCacheEntry>> parsePictureIndex(std::span<const uint8_t> head,
                                                                             uint64_t fileSize, std::string_view build,
                                                                             PixelLayout layout);
// The bytes of a whole cache file holding `entries` (their offsets and checksums
// set here) with the texels `texels[i]` of entry i, each width * height words.
[[nodiscard]] std::string encodePictureFile(std::vector<PictureCacheEntry>& entries,
                                            const std::vector<std::vector<uint32_t>>& texels, std::string_view build,
                                            PixelLayout layout);

class PictureCache {
 public:
  // ReadOnly never writes the file (a replay shows pictures, it keeps nothing).
  enum class Mode { ReadOnly, ReadWrite };
  // Reads the index of `file`; a file that is missing, of another build, damaged or
  // not a regular file (a link, a folder) gives an empty cache.
  PictureCache(std::filesystem::path file, std::string build, PixelLayout layout, Mode mode);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The stored picture of `key` painted from a description of `hash`, if any.
  [[nodiscard]] std::optional<PictureCacheEntry> find(const std::string& key, uint64_t hash) const;
  // Reads the texels of `e` into `rows` (`stride` words a row, at least its width;
  // room for height * stride words). False when they cannot be read or fail their
  // checksum: the picture is painted instead, and the next save leaves the damaged
  // one out.
  bool load(const PictureCacheEntry& e, uint32_t* rows, size_t stride);
  // Keeps a picture this run painted for the next save (copied; nothing past the
  // bounds of the file).
  void keep(const std::string& key, uint64_t hash, int width, int height, const uint32_t* rows, size_t stride,
            const RasterCoverage& coverage);
  // True when a save would write anything.
  [[nodiscard]] bool unsaved() const;
  // Writes the file anew (crash-safe: the old file or the new, never a mix) with
  // the pictures it held that are still good and those kept since; nothing when
  // nothing was kept or the cache is read-only. False when the write failed.
  bool save();

  [[nodiscard]] size_t size() const;
  [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }

 private:
  struct Kept {
    PictureCacheEntry entry;
    std::vector<uint32_t> texels;
  };
  bool readTexels(const PictureCacheEntry& e, std::vector<uint32_t>& out) const;

  const std::filesystem::path file_;
  const std::string build_;
  const PixelLayout layout_;
  const Mode mode_;
  mutable std::mutex mutex_;
  std::mutex saving_;  // one save at a time
  int fd_ = -1;  // the file read, kept open (a save renames a new one over it), under mutex_
  std::unordered_map<std::string, PictureCacheEntry> stored_;
  std::vector<std::string> damaged_;
  std::vector<Kept> kept_;
  uint64_t storedBytes_ = 0, keptBytes_ = 0;
};

}  // namespace front
