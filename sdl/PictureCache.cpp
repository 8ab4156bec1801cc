// The picture cache's file: a header naming the build and the layout, an index of the
// pictures with the hash of each one's description and the checksum of its texels,
// the index's own checksum, then the texels, every number little-endian.
#include "sdl/PictureCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include "engine/StdBit.h"
#include <cerrno>
#include <cstring>

#include "engine/Crc32.h"
#include "engine/Log.h"
#include "platform/Paths.h"

namespace front {
namespace {

constexpr char kMagic[8] = {'P', 'I', 'P', 'I', 'C', 'T', 'S', '1'};

// FNV-1a over the fields one by one (never a struct's padding).
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) noexcept {
    const auto* b = static_cast<const unsigned char*>(p);
    // the product modulo 2^64 taken from the whole product: nothing wraps (the
    // sanitizer build checks every unsigned wrap)
    for (size_t i = 0; i < n; ++i) h = static_cast<uint64_t>(static_cast<unsigned __int128>(h ^ b[i]) * 1099511628211ull);
  }
  void u32(uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i) {
      const unsigned char b = static_cast<unsigned char>(v >> (8 * i));
      bytes(&b, 1);
    }
  }
  void f(float v) noexcept { u32(std::bit_cast<uint32_t>(v)); }
  void colour(const eng::Color& c) noexcept {
    f(c.r);
    f(c.g);
    f(c.b);
    f(c.a);
  }
};

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void putU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads numbers off the front of the bytes; once a read runs past the end every
// later one fails too.
struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  bool take(void* out, size_t n) {
    if (!ok || in.size() - at < n) return ok = false;
    std::memcpy(out, in.data() + at, n);
    at += n;
    return true;
  }
  uint32_t u32() {
    uint8_t b[4] = {};
    take(b, 4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  uint64_t u64() {
    const uint64_t lo = u32();
    return lo | uint64_t{u32()} << 32;
  }
  std::string text(size_t n) {
    std::string s;
    if (!ok || in.size() - at < n) {
      ok = false;
      return s;
    }
    s.assign(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    return s;
  }
};

bool preadAll(int fd, void* out, size_t n, uint64_t offset) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

}  // namespace

uint64_t descHash(const eng::SpriteDesc& d) noexcept {
  Hasher h;
  h.u32(static_cast<uint32_t>(d.width));
  h.u32(static_cast<uint32_t>(d.height));
  h.f(d.pixelsPerUnit);
  h.u32(static_cast<uint32_t>(d.shapes.size()));
  for (const eng::Shape& s : d.shapes) {
    h.u32(static_cast<uint32_t>(s.kind));
    for (const float v : {s.x, s.y, s.w, s.h, s.r, s.rotation, s.thickness}) h.f(v);
    h.colour(s.fill);
    h.colour(s.fill2);
    h.u32(static_cast<uint32_t>(s.gradient));
    h.u32(static_cast<uint32_t>(s.blend));
    h.u32(static_cast<uint32_t>(s.count));
    h.u32(s.seed);
    h.u32(static_cast<uint32_t>(s.points.size()));
    for (const eng::Vec2& p : s.points) {
      h.f(p.x);
      h.f(p.y);
    }
  }
  return h.h;
}

std::optional<std::vector<PictureCacheEntry>> parsePictureIndex(std::span<const uint8_t> head, uint64_t fileSize,
                                                               std::string_view build, PixelLayout layout) {
  if (fileSize > kPictureCacheMaxBytes || head.size() > fileSize) return std::nullopt;
  if (head.size() > kPictureCacheMaxIndex + kPictureCacheMaxBytes) return std::nullopt;
  Reader r{head};
  char magic[sizeof kMagic] = {};
  if (!r.take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (r.u32() != static_cast<uint32_t>(layout)) return std::nullopt;
  const uint32_t buildLen = r.u32();
  if (!r.ok || buildLen > kPictureCacheMaxBuild || r.text(buildLen) != build || !r.ok) return std::nullopt;
  const uint32_t count = r.u32();
  if (!r.ok || count > kPictureCacheMaxEntries) return std::nullopt;
  std::vector<PictureCacheEntry> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    PictureCacheEntry e;
    const uint32_t keyLen = r.u32();
    if (!r.ok || keyLen == 0 || keyLen > kPictureCacheMaxKey) return std::nullopt;
    e.key = r.text(keyLen);
    e.hash = r.u64();
    const uint32_t w = r.u32(), h = r.u32();
    uint8_t opaque = 0;
    r.take(&opaque, 1);
    const uint32_t box[4] = {r.u32(), r.u32(), r.u32(), r.u32()};
    e.offset = r.u64();
    e.crc = r.u32();
    if (!r.ok) return std::nullopt;
    const auto side = static_cast<uint32_t>(kMaxSpriteSide);
    if (w == 0 || h == 0 || w > side || h > side || opaque > 1) return std::nullopt;
    if (box[0] > w || box[2] > w || box[1] > h || box[3] > h) return std::nullopt;
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    e.coverage.opaque = opaque == 1;
    e.coverage.content = {static_cast<int>(box[0]), static_cast<int>(box[1]), static_cast<int>(box[2]),
                          static_cast<int>(box[3])};
    if (e.offset > fileSize || e.bytes() > fileSize - e.offset) return std::nullopt;
    out.push_back(std::move(e));
  }
  const size_t summed = r.at;
  const uint32_t crc = r.u32();
  if (!r.ok || summed > kPictureCacheMaxIndex || crc != eng::crc32(head.data(), summed)) return std::nullopt;
  const uint64_t indexEnd = r.at;
  for (const PictureCacheEntry& e : out)
    if (e.offset < indexEnd) return std::nullopt;
  // two pictures under one key: not a file this game wrote
  std::vector<std::string_view> keys;
  keys.reserve(out.size());
  for (const PictureCacheEntry& e : out) keys.push_back(e.key);
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return std::nullopt;
  return out;
}

std::string encodePictureFile(std::vector<PictureCacheEntry>& entries, const std::vector<std::vector<uint32_t>>& texels,
                              std::string_view build, PixelLayout layout) {
  std::string out(kMagic, sizeof kMagic);
  putU32(out, static_cast<uint32_t>(layout));
  putU32(out, static_cast<uint32_t>(build.size()));
  out.append(build);
  putU32(out, static_cast<uint32_t>(entries.size()));
  // the offsets follow from the index's length, known before it is written
  size_t indexEnd = out.size() + 4;
  for (const PictureCacheEntry& e : entries) indexEnd += 4 + e.key.size() + 8 + 4 + 4 + 1 + 16 + 8 + 4;
  uint64_t at = indexEnd;
  for (size_t i = 0; i < entries.size(); ++i) {
    PictureCacheEntry& e = entries[i];
    e.offset = at;
    e.crc = eng::crc32(texels[i].data(), texels[i].size() * 4);
    at += e.bytes();
    putU32(out, static_cast<uint32_t>(e.key.size()));
    out.append(e.key);
    putU64(out, e.hash);
    putU32(out, static_cast<uint32_t>(e.width));
    putU32(out, static_cast<uint32_t>(e.height));
    out.push_back(e.coverage.opaque ? 1 : 0);
    const RasterBox& b = e.coverage.content;
    for (const int v : {b.x0, b.y0, b.x1, b.y1}) putU32(out, static_cast<uint32_t>(std::max(0, v)));
    putU64(out, e.offset);
    putU32(out, e.crc);
  }
  putU32(out, eng::crc32(out.data(), out.size()));
  out.reserve(static_cast<size_t>(at));
  for (const std::vector<uint32_t>& t : texels)
    for (const uint32_t w : t) putU32(out, w);
  return out;
}

PictureCache::PictureCache(std::filesystem::path file, std::string build, PixelLayout layout, Mode mode)
    : file_(std::move(file)), build_(std::move(build)), layout_(layout), mode_(mode) {
  if (build_.size() > kPictureCacheMaxBuild) return;
  // never through a link, never a FIFO or a device: only a file of the game's own
  const int fd = plat::openOwnFile(file_, O_RDONLY);
  if (fd < 0) {
    if (errno != ENOENT) eng::log("pictures: " + file_.string() + " is not read (" + std::strerror(errno) + "); painting anew");
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kPictureCacheMaxBytes) {
    eng::log("pictures: " + file_.string() + " is too large to be the game's; painting anew");
    ::close(fd);
    return;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(size, kPictureCacheMaxIndex + 64)));
  std::optional<std::vector<PictureCacheEntry>> index;
  if (preadAll(fd, head.data(), head.size(), 0)) index = parsePictureIndex(head, size, build_, layout_);
  if (!index) {
    // another build's, or damaged: rebuilt by this run's save
    eng::log("pictures: " + file_.string() + " is of another build or damaged; painting anew");
    ::close(fd);
    return;
  }
  fd_ = fd;
  for (PictureCacheEntry& e : *index) {
    storedBytes_ += e.bytes();
    std::string key = e.key;
    stored_.emplace(std::move(key), std::move(e));
  }
}

PictureCache::~PictureCache() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<PictureCacheEntry> PictureCache::find(const std::string& key, uint64_t hash) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = stored_.find(key);
  if (it == stored_.end() || it->second.hash != hash) return std::nullopt;
  return it->second;
}

bool PictureCache::readTexels(const PictureCacheEntry& e, std::vector<uint32_t>& out) const {
  out.resize(static_cast<size_t>(e.bytes() / 4));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0 || !preadAll(fd_, out.data(), out.size() * 4, e.offset)) return false;
  }
  return eng::crc32(out.data(), out.size() * 4) == e.crc;
}

bool PictureCache::load(const PictureCacheEntry& e, uint32_t* rows, size_t stride) {
  const auto w = static_cast<size_t>(e.width), h = static_cast<size_t>(e.height);
  // read where the rows go, packed, then spread to their stride from the last row up
  // (each row moves to a place at or past its own)
  bool ok = std::endian::native == std::endian::little && stride >= w;
  if (ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    ok = fd_ >= 0 && preadAll(fd_, rows, w * h * 4, e.offset);
  }
  ok = ok && eng::crc32(rows, w * h * 4) == e.crc;
  if (!ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    damaged_.push_back(e.key);
    return false;
  }
  if (stride != w)
    for (size_t y = h; y-- > 1;) std::memmove(rows + y * stride, rows + y * w, w * 4);
  return true;
}

void PictureCache::keep(const std::string& key, uint64_t hash, int width, int height, const uint32_t* rows,
                        size_t stride, const RasterCoverage& coverage) {
  if (mode_ == Mode::ReadOnly || key.empty() || key.size() > kPictureCacheMaxKey || width <= 0 || height <= 0 ||
      width > kMaxSpriteSide || height > kMaxSpriteSide)
    return;
  Kept k;
  k.entry.key = key;
  k.entry.hash = hash;
  k.entry.width = width;
  k.entry.height = height;
  k.entry.coverage = coverage;
  std::lock_guard<std::mutex> lock(mutex_);
  // a full file takes no more: nothing is written for it
  if (storedBytes_ + keptBytes_ + k.entry.bytes() > kPictureCacheMaxBytes - kPictureCacheMaxIndex) return;
  keptBytes_ += k.entry.bytes();
  const auto w = static_cast<size_t>(width);
  k.texels.resize(w * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(k.texels.data() + static_cast<size_t>(y) * w, rows + static_cast<size_t>(y) * stride, w * 4);
  kept_.push_back(std::move(k));
}

bool PictureCache::unsaved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_ == Mode::ReadWrite && !kept_.empty();
}

size_t PictureCache::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stored_.size();
}

bool PictureCache::save() {
  if (mode_ == Mode::ReadOnly) return true;
  std::lock_guard<std::mutex> one(saving_);
  std::vector<Kept> kept;
  std::vector<PictureCacheEntry> old;
  bool hadDamage = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.empty()) return true;
    kept.swap(kept_);
    keptBytes_ = 0;
    hadDamage = !damaged_.empty();
    // a picture painted anew (its description changed, or its texels were damaged)
    // replaces the stored one
    const auto painted = [&](const std::string& key) {
      return std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.entry.key == key; });
    };
    for (const auto& [key, e] : stored_)
      if (std::find(damaged_.begin(), damaged_.end(), key) == damaged_.end() && !painted(key)) old.push_back(e);
  }
  std::vector<PictureCacheEntry> entries;
  std::vector<std::vector<uint32_t>> texels;
  uint64_t total = 0;
  const auto add = [&](PictureCacheEntry e, std::vector<uint32_t> t) {
    if (entries.size() >= kPictureCacheMaxEntries || total + e.bytes() > kPictureCacheMaxBytes - kPictureCacheMaxIndex)
      return;
    for (const PictureCacheEntry& x : entries)
      if (x.key == e.key) return;
    total += e.bytes();
    entries.push_back(std::move(e));
    texels.push_back(std::move(t));
  };
  // what the file held and still reads back whole, in its order (the first pictures
  // a game shows come first), then what this run painted, up to the bound
  std::sort(old.begin(), old.end(), [](const PictureCacheEntry& a, const PictureCacheEntry& b) { return a.offset < b.offset; });
  for (const PictureCacheEntry& e : old) {
    std::vector<uint32_t> t;
    if (readTexels(e, t)) add(e, std::move(t));
  }
  const size_t before = entries.size();
  for (Kept& k : kept) add(std::move(k.entry), std::move(k.texels));
  // nothing new fits: the file stays as it is
  if (entries.size() == before && !hadDamage) return true;
  const std::string bytes = encodePictureFile(entries, texels, build_, layout_);
  if (!plat::writeFileAtomically(file_, bytes)) {
    eng::log("pictures: " + file_.string() + " cannot be written (" + std::strerror(errno) + ")");
    return false;
  }
  // what the new file holds, read from it from now on
  const int fd = plat::openOwnFile(file_, O_RDONLY);
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  damaged_.clear();
  stored_.clear();
  storedBytes_ = 0;
  if (fd_ >= 0)
    for (PictureCacheEntry& e : entries) {
      storedBytes_ += e.bytes();
      std::string key = e.key;
      stored_.emplace(std::move(key), std::move(e));
    }
  return true;
}

}  // namespace front
