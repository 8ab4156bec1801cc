// The slot-file preference store: loading with checks on every length, flushing into a
// free slot, rewriting the whole file when it must grow, and the background sync.
#include "platform/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/Crc32.h"
#include "engine/Log.h"
#include "platform/Paths.h"

namespace plat {
namespace {

constexpr std::uint32_t kMagic = 0x564B4950;  // "PIKV" read as little-endian
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kCrcAt = 24;

// CRC of a slot image: the header with its CRC field counted as zero, then the payload.
std::uint32_t slotCrc(std::string_view image) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(image.data());
  static constexpr unsigned char zero[4] = {0, 0, 0, 0};
  std::uint32_t crc = eng::crc32(p, kCrcAt);
  crc = eng::crc32(zero, 4, crc);
  return eng::crc32(p + kCrcAt + 4, image.size() - kCrcAt - 4, crc);
}

void put16(std::string& s, std::size_t at, std::uint16_t v) noexcept {
  for (int i = 0; i < 2; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void put32(std::string& s, std::size_t at, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void put64(std::string& s, std::size_t at, std::uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void append32(std::string& s, std::uint32_t v) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  s.append(b, 4);
}
std::uint64_t getLe(std::string_view s, std::size_t at, int bytes) noexcept {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t{static_cast<unsigned char>(s[at + i])} << (8 * i);
  return v;
}

std::optional<std::string> findIn(std::string_view payload, std::string_view key) {
  auto items = parseStorePayload(payload);
  if (!items) return std::nullopt;
  for (auto& kv : *items)
    if (kv.first == key) return std::move(kv.second);
  return std::nullopt;
}

bool writeAllAt(int fd, const char* data, std::size_t size, off_t offset) noexcept {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool readAllAt(int fd, char* data, std::size_t size, off_t offset) noexcept {
  while (size > 0) {
    ssize_t n = ::pread(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool saneSlotBytes(std::uint64_t v) noexcept {
  return v >= FileStore::kPageBytes && v <= FileStore::kMaxSlotBytes && v % FileStore::kPageBytes == 0;
}

struct SlotRead {
  int slot = -1;
  std::uint64_t generation = 0;
  std::string_view payload;
};

// One slot of a file laid out with slots of `slotBytes`; empty when it does not check.
std::optional<SlotRead> readSlot(std::string_view file, int slot, std::uint64_t slotBytes) {
  std::uint64_t at = static_cast<std::uint64_t>(slot) * slotBytes;
  if (at + FileStore::kHeaderBytes > file.size()) return std::nullopt;
  std::string_view h = file.substr(static_cast<std::size_t>(at), FileStore::kHeaderBytes);
  if (getLe(h, 0, 4) != kMagic || getLe(h, 4, 2) != kVersion ||
      getLe(h, 6, 2) != FileStore::kHeaderBytes || getLe(h, 16, 4) != slotBytes)
    return std::nullopt;
  std::uint64_t length = getLe(h, 20, 4);
  if (length > slotBytes - FileStore::kHeaderBytes ||
      at + FileStore::kHeaderBytes + length > file.size())
    return std::nullopt;
  std::string_view image =
      file.substr(static_cast<std::size_t>(at), FileStore::kHeaderBytes + static_cast<std::size_t>(length));
  if (slotCrc(image) != getLe(h, kCrcAt, 4)) return std::nullopt;
  std::uint64_t generation = getLe(h, 8, 8);
  std::string_view payload = image.substr(FileStore::kHeaderBytes);
  if (generation == 0 || !parseStorePayload(payload)) return std::nullopt;
  return SlotRead{slot, generation, payload};
}

bool allZero(std::string_view s) noexcept {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == 0; });
}

std::string errText(int err) { return std::strerror(err); }

}  // namespace

// Reads a payload that passed its CRC, still checking every length against what is
// left: a CRC proves the bytes are the ones written, not that a writer was sane.
std::optional<std::vector<std::pair<std::string, std::string>>> parseStorePayload(std::string_view p) {
  if (p.size() < 4) return std::nullopt;
  std::uint64_t count = getLe(p, 0, 4);
  std::size_t at = 4;
  // Every entry takes at least its two lengths.
  if (count > (p.size() - at) / 8) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view parts[2];
    for (auto& part : parts) {
      if (p.size() - at < 4) return std::nullopt;
      std::uint64_t len = getLe(p, at, 4);
      at += 4;
      if (len > p.size() - at) return std::nullopt;
      part = p.substr(at, static_cast<std::size_t>(len));
      at += static_cast<std::size_t>(len);
    }
    auto same = std::find_if(items.begin(), items.end(), [&](auto& kv) { return kv.first == parts[0]; });
    if (same != items.end()) return std::nullopt;
    items.emplace_back(std::string(parts[0]), std::string(parts[1]));
  }
  if (at != p.size()) return std::nullopt;
  return items;
}

StoreImage readStoreImage(std::string_view file) {
  // The order copies are used in: sane generations above absurd ones, then newest.
  auto before = [](const SlotRead& a, const SlotRead& b) {
    const bool saneA = a.generation <= FileStore::kMaxGeneration;
    const bool saneB = b.generation <= FileStore::kMaxGeneration;
    if (saneA != saneB) return saneA;
    return a.generation > b.generation;
  };
  // The slot size follows from the file's size; a file cut short or grown by someone
  // else still names its slot size in every slot's header. Slots begin on pages, so
  // every page is looked at: when the first slot is the one a kill tore, a later one
  // still tells where all of them lie. A header counts only where its slot would
  // begin, and a handful of layouts is more than any file of ours can suggest.
  std::vector<std::uint64_t> layouts;
  if (file.size() % FileStore::kSlots == 0 && saneSlotBytes(file.size() / FileStore::kSlots))
    layouts.push_back(file.size() / FileStore::kSlots);
  constexpr std::size_t kMaxLayouts = FileStore::kSlots + 1;
  const std::uint64_t scanned =
      std::min<std::uint64_t>(file.size(), std::uint64_t{FileStore::kSlots} * FileStore::kMaxSlotBytes);
  for (std::uint64_t at = 0; at + 20 <= scanned && layouts.size() < kMaxLayouts; at += FileStore::kPageBytes) {
    if (getLe(file, static_cast<std::size_t>(at), 4) != kMagic) continue;
    const std::uint64_t named = getLe(file, static_cast<std::size_t>(at) + 16, 4);
    if (saneSlotBytes(named) && at % named == 0 && at / named < FileStore::kSlots &&
        std::find(layouts.begin(), layouts.end(), named) == layouts.end())
      layouts.push_back(named);
  }
  std::vector<SlotRead> best;
  std::uint64_t bestLayout = 0;
  for (std::uint64_t layout : layouts) {
    std::vector<SlotRead> found;
    for (int s = 0; s < FileStore::kSlots; ++s)
      if (auto r = readSlot(file, s, layout)) found.push_back(*r);
    std::sort(found.begin(), found.end(), before);
    if (!found.empty() && (best.empty() || before(found.front(), best.front()))) {
      best = std::move(found);
      bestLayout = layout;
    }
  }
  StoreImage image;
  if (best.empty()) return image;
  image.slotBytes = bestLayout;
  for (auto& r : best) image.copies.push_back({r.slot, r.generation, r.payload});
  for (int s = 0; s < FileStore::kSlots; ++s) {
    std::uint64_t at = static_cast<std::uint64_t>(s) * bestLayout;
    bool valid = std::any_of(best.begin(), best.end(), [&](auto& r) { return r.slot == s; });
    if (valid || at >= file.size()) continue;
    std::string_view header = file.substr(at, std::min<std::uint64_t>(FileStore::kHeaderBytes, file.size() - at));
    if (!allZero(header)) image.damaged.push_back(s);
  }
  image.wholeSize = file.size() == FileStore::kSlots * bestLayout;
  return image;
}

FileStore::FileStore(std::filesystem::path file, FileStoreOptions options, StoreFaults faults)
    : path_(std::move(file)), options_(options), faults_(std::move(faults)) {
  image_.reserve(kPageBytes);
  load();
  if (options_.backgroundSync) syncer_ = std::thread([this] { syncLoop(); });
}

FileStore::~FileStore() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (syncer_.joinable()) syncer_.join();
  std::unique_lock lock(mutex_);
  syncOnce(lock);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int FileStore::injected(std::string_view step) const {
  return faults_ ? faults_(step) : 0;
}

void FileStore::moveAside(const std::string& why) {
  loadResult_ = StoreLoad::Corrupt;
  auto kept = keepAside(path_, "bad", kKeptAside);
  const int err = errno;
  eng::log(path_.filename().string() + ": " + why + "; " +
           (kept ? "kept as " + kept->filename().string() : "could not move it aside (" + errText(err) + ")") +
           "; starting with an empty store");
}

void FileStore::refuseUnreadable(int err) {
  // The player's record may well be in there: a new one in its place would be a new
  // player. Nothing is set aside and nothing written; the game plays on in memory.
  loadResult_ = StoreLoad::Unreadable;
  writable_ = false;
  const std::string name = path_.filename().string();
  const std::string help = unreadableFileHelp(path_);
  problem_ = name + " cannot be read (" + errText(err) + ")\n" + help;
  lastError_ = name + " cannot be read (" + errText(err) + "): progress cannot be saved (" + help + ")";
  eng::log(name + ": cannot be read (" + errText(err) + "); kept as it is, and this run plays on without saving (" +
           help + ")");
}

void FileStore::load() {
  const std::string name = path_.filename().string();
  // Looked at before it is opened: a FIFO or a device under the name is never opened.
  struct stat at {};
  if (::lstat(path_.c_str(), &at) != 0) {
    const int err = errno;
    if (err == ENOENT) {
      eng::log(name + ": no saved preferences yet; starting with an empty store");
      loadResult_ = StoreLoad::Fresh;
      reserveRoom(kPageBytes);
    } else {
      moveAside("cannot be opened (" + errText(err) + ")");
    }
    return;
  }
  // Why the file is read but never written this run; empty when it is ours to write.
  std::string readOnly;
  int fd = -1;
  if (S_ISLNK(at.st_mode)) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(path_, ec);
    readOnly = "is a symbolic link" + (ec ? std::string() : " to " + target.string()) +
               "; the game writes only a plain file of its own";
    fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } else if (!S_ISREG(at.st_mode)) {
    moveAside("is " + std::string(fileKindName(at.st_mode)) + ", not a preference file");
    return;
  } else {
    const int refused = injected("open");
    fd = refused != 0 ? (errno = refused, -1) : openOwnFile(path_, O_RDWR);
    const int err = errno;
    if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY || err == ELOOP)) {
      readOnly = err == ELOOP ? "has other names (hard links); the game writes only a plain file of its own"
                              : "cannot be written (" + errText(err) + ")";
      const int unread = injected("read");
      fd = unread != 0 ? (errno = unread, -1)
                       : ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } else if (fd < 0) {
      errno = err;
    }
  }
  if (fd < 0) {
    const int err = errno;
    if (cannotBeRead(err)) {
      refuseUnreadable(err);
      return;
    }
    moveAside("cannot be opened (" + errText(err) + ")");
    return;
  }
  struct stat st {};
  std::string file;
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = "cannot be read (" + errText(errno) + ")";
  } else if (!S_ISREG(st.st_mode)) {
    problem = "leads to " + std::string(fileKindName(st.st_mode)) + ", not a preference file";
  } else if (st.st_size == 0) {
    problem = "is empty";
  } else if (static_cast<std::uint64_t>(st.st_size) > std::uint64_t{kSlots} * kMaxSlotBytes) {
    problem = "is too large to be a preference file (" + std::to_string(st.st_size) + " bytes)";
  } else {
    file.resize(static_cast<std::size_t>(st.st_size));
    if (!readAllAt(fd, file.data(), file.size(), 0)) {
      const int err = errno;
      if (cannotBeRead(err)) {
        ::close(fd);
        refuseUnreadable(err);
        return;
      }
      problem = "cannot be read (" + errText(err) + ")";
    }
  }
  const StoreImage image = problem.empty() ? readStoreImage(file) : StoreImage{};
  if (problem.empty() && image.copies.empty())
    problem = "holds no readable copy (" + std::to_string(file.size()) + " bytes)";
  if (!problem.empty()) {
    ::close(fd);
    // Only what cannot be read is set aside; the file (or the link) keeps its bytes
    // under the new name, and the store starts a file of its own.
    moveAside(problem);
    reserveRoom(kPageBytes);
    return;
  }

  const StoreImage::Copy& newest = image.copies[0];
  items_ = std::move(*parseStorePayload(newest.payload));
  flushedPayload_.assign(newest.payload);
  generation_ = newest.generation;
  havePrevious_ = image.copies.size() > 1;
  if (havePrevious_) previousPayload_.assign(image.copies[1].payload);
  loadResult_ = StoreLoad::Loaded;
  for (int s : image.damaged) {
    loadResult_ = StoreLoad::Recovered;
    eng::log(name + ": copy " + std::to_string(s) + " is damaged (a save cut off mid-write?); using generation " +
             std::to_string(generation_));
  }
  const bool renumber = generation_ > kMaxGeneration;
  for (auto& c : image.copies) {
    if (c.generation <= kMaxGeneration) continue;
    if (!renumber) loadResult_ = StoreLoad::Recovered;
    eng::log(name + ": copy " + std::to_string(c.slot) + " claims generation " + std::to_string(c.generation) +
             ", more than saves can reach; " +
             (renumber ? std::string("the file is renumbered at the next save")
                       : "passed over for generation " + std::to_string(generation_)));
  }

  if (!readOnly.empty()) {
    ::close(fd);
    writable_ = false;
    setProblem(name + " " + readOnly, "progress cannot be saved");
    eng::log(name + ": " + readOnly + "; playing on with generation " + std::to_string(generation_) +
             ", but progress cannot be saved this run");
    return;
  }
  if ((st.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
  if (renumber) {
    // The newest copy becomes generation 1 and the next save generation 2.
    ::close(fd);
    loadResult_ = StoreLoad::Recovered;
    generation_ = 1;
    slotBytes_ = static_cast<std::uint32_t>(image.slotBytes);
    reserveRoom(slotBytes_);
    return;
  }
  if (!image.wholeSize) {
    ::close(fd);
    loadResult_ = StoreLoad::Recovered;
    eng::log(name + ": unexpected size " + std::to_string(file.size()) + " bytes; using generation " +
             std::to_string(generation_) + " and rewriting the file at the next save");
    reserveRoom(image.slotBytes);
    return;
  }
  // What a crashed run left may still sit in the page cache only; make it durable
  // before choosing which slot the next flushes must spare.
  ::fdatasync(fd);
  fd_ = fd;
  slotBytes_ = static_cast<std::uint32_t>(image.slotBytes);
  rewrite_ = false;
  // A copy passed over for its generation is the first to be overwritten.
  for (auto& c : image.copies) slotGeneration_[c.slot] = c.generation <= kMaxGeneration ? c.generation : 0;
  lastSlot_ = newest.slot;
  durableSlot_ = newest.slot;
  reserveRoom(slotBytes_);
}

bool FileStore::hasKey(std::string_view key) const {
  return std::any_of(items_.begin(), items_.end(), [&](auto& kv) { return kv.first == key; });
}

std::optional<std::string> FileStore::getString(std::string_view key) const {
  for (auto& kv : items_)
    if (kv.first == key) return kv.second;
  return std::nullopt;
}

void FileStore::setString(std::string_view key, std::string_view value) {
  for (auto& kv : items_)
    if (kv.first == key) {
      kv.second.assign(value);
      return;
    }
  items_.emplace_back(std::string(key), std::string(value));
}

void FileStore::deleteKey(std::string_view key) {
  std::erase_if(items_, [&](auto& kv) { return kv.first == key; });
}

std::optional<std::string> FileStore::previousString(std::string_view key) const {
  if (!havePrevious_) return std::nullopt;
  return findIn(previousPayload_, key);
}

void FileStore::buildPayload() {
  image_.assign(kHeaderBytes, '\0');
  append32(image_, static_cast<std::uint32_t>(items_.size()));
  for (auto& [key, value] : items_) {
    append32(image_, static_cast<std::uint32_t>(key.size()));
    image_.append(key);
    append32(image_, static_cast<std::uint32_t>(value.size()));
    image_.append(value);
  }
}

void FileStore::finishHeader(std::uint64_t generation, std::uint32_t slotBytes) {
  put32(image_, 0, kMagic);
  put16(image_, 4, kVersion);
  put16(image_, 6, static_cast<std::uint16_t>(kHeaderBytes));
  put64(image_, 8, generation);
  put32(image_, 16, slotBytes);
  put32(image_, 20, static_cast<std::uint32_t>(image_.size() - kHeaderBytes));
  put32(image_, 28, 0);
  put32(image_, kCrcAt, slotCrc(image_));
}

void FileStore::setProblem(std::string reason, std::string_view consequence) {
  problem_ = std::move(reason);
  lastError_ = problem_.empty() ? std::string() : problem_ + ": " + std::string(consequence);
}

void FileStore::reportWriteError(const std::string& what, int err) {
  setProblem(path_.filename().string() + ": " + what + " (" + errText(err) + ")", "progress is not being saved");
  // Once per run of failures: a full disk would otherwise log four lines a frame.
  if (writeFailing_) return;
  writeFailing_ = true;
  eng::log(path_.filename().string() + ": " + what + " (" + errText(err) +
           "); saving has stopped: the store keeps its previous saved generation and tries again at every save");
}

void FileStore::reserveRoom(std::uint64_t slotBytes) {
  if (!writable_) return;
  const std::uint64_t want =
      kSlots * std::clamp<std::uint64_t>(2 * std::max<std::uint64_t>(slotBytes, kPageBytes), 0, kMaxSlotBytes);
  if (reservedBytes_ >= want) return;
  std::filesystem::path temp = path_;
  temp += ".tmp";
  int err = injected("reserve");
  int fd = -1;
  if (err == 0) {
    // Left by an earlier run, it is reused; whatever else sits under the name is not.
    fd = openOwnFile(temp, O_RDWR | O_CREAT);
    if (fd < 0) fd = createOwnFile(temp);
    if (fd < 0) err = errno;
  }
  if (fd >= 0) {
    err = ::posix_fallocate(fd, 0, static_cast<off_t>(want));
    ::close(fd);
  }
  if (err == 0) {
    reservedBytes_ = want;
    if (reserveFailing_) eng::log(path_.filename().string() + ": room for the file to grow is set aside again");
    reserveFailing_ = false;
    return;
  }
  reservedBytes_ = 0;
  if (reserveFailing_) return;
  reserveFailing_ = true;
  eng::log(path_.filename().string() + ": no room could be set aside for the file to grow (" + errText(err) +
           "); saves go on while the record fits its slots");
}

int FileStore::chooseSlot() const {
  int chosen = -1;
  for (int s = 0; s < kSlots; ++s) {
    if (s == lastSlot_ || s == durableSlot_ || s == pendingSlot_) continue;
    if (chosen < 0 || slotGeneration_[s] < slotGeneration_[chosen]) chosen = s;
  }
  return chosen;
}

void FileStore::flush() {
  // Said once, when the file was opened; the values stay in memory.
  if (!writable_) return;
  {
    std::lock_guard lock(mutex_);
    if (syncError_ != 0) {
      eng::log(path_.filename().string() + ": background sync failed (" + errText(syncError_) +
               "); will retry");
      syncError_ = 0;
    }
  }
  // Checked before a byte is built: the slot size is bounded, and no length past 32
  // bits could be recorded at all.
  std::uint64_t needed = kHeaderBytes + 4;
  for (auto& [key, value] : items_) needed += 8 + key.size() + value.size();
  if (needed > kMaxSlotBytes) {
    reportWriteError("content of " + std::to_string(needed) + " bytes exceeds the store's limit", EFBIG);
    return;
  }
  // Never reached by saving, but a counter must not wrap: renumber instead.
  if (generation_ >= kMaxGeneration) {
    generation_ = 1;
    rewrite_ = true;
  }
  buildPayload();
  std::string_view payload = std::string_view(image_).substr(kHeaderBytes);
  if (generation_ > 0 && !rewrite_ && payload == flushedPayload_) return;

  if (rewrite_ || image_.size() > slotBytes_) {
    if (!rewriteFile()) return;
  } else {
    int slot = -1;
    int fd = -1;
    {
      std::lock_guard lock(mutex_);
      slot = chooseSlot();
      fd = fd_;
    }
    finishHeader(generation_ + 1, slotBytes_);
    // The slot is none that a reader or the sync thread relies on, so the write needs no
    // lock: a kill during it leaves the other slots as they were.
    const int refused = injected("write");
    if (refused != 0 || !writeAllAt(fd, image_.data(), image_.size(), static_cast<off_t>(slot) * slotBytes_)) {
      int err = refused != 0 ? refused : errno;
      std::lock_guard lock(mutex_);
      // The slot may be half written now: never count it as a generation.
      slotGeneration_[slot] = 0;
      reportWriteError("cannot write", err);
      return;
    }
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      slotGeneration_[slot] = generation_ + 1;
      lastSlot_ = slot;
      wake = !dirty_;
      dirty_ = true;
    }
    // Only the first flush after a sync wakes the sync thread; the rest cost no syscall.
    if (wake && options_.backgroundSync) cv_.notify_all();
  }
  if (writeFailing_) {
    writeFailing_ = false;
    eng::log(path_.filename().string() + ": saving works again");
  }
  setProblem({}, {});
  ++generation_;
  previousPayload_.swap(flushedPayload_);
  havePrevious_ = generation_ > 1;
  // Taken afresh: rewriting the file may have moved the image.
  flushedPayload_.assign(image_, kHeaderBytes);
}

bool FileStore::rewriteFile() {
  std::uint64_t needed = image_.size();
  std::uint64_t slotBytes = (needed + needed / 2 + kPageBytes - 1) / kPageBytes * kPageBytes;
  slotBytes = std::clamp<std::uint64_t>(slotBytes, std::max<std::uint64_t>(kPageBytes, slotBytes_), kMaxSlotBytes);
  auto bytes = static_cast<std::uint32_t>(slotBytes);

  std::string file(kSlots * static_cast<std::size_t>(bytes), '\0');
  finishHeader(generation_ + 1, bytes);
  file.replace(0, image_.size(), image_);
  std::string current = image_;
  // Keep the newest generation as the previous one in the new file, so that
  // previousString() and a fallback reader still find it.
  bool keepPrevious = generation_ > 0 && flushedPayload_.size() + kHeaderBytes <= bytes;
  if (keepPrevious) {
    image_.assign(kHeaderBytes, '\0');
    image_.append(flushedPayload_);
    finishHeader(generation_, bytes);
    file.replace(bytes, image_.size(), image_);
  }
  image_ = std::move(current);

  std::filesystem::path temp = path_;
  temp += ".tmp";
  // The room set aside is written over, not truncated first, so that a full disk
  // still takes it; never through a link planted under the name.
  int fd = openOwnFile(temp, O_RDWR | O_CREAT);
  if (fd < 0) fd = createOwnFile(temp);
  if (fd < 0) {
    reportWriteError("cannot create " + temp.filename().string(), errno);
    return false;
  }
  reservedBytes_ = 0;
  int err = injected("write");
  if (err == 0) err = ::posix_fallocate(fd, 0, static_cast<off_t>(file.size()));
  if (err == 0 && !(writeAllAt(fd, file.data(), file.size(), 0) && ::ftruncate(fd, static_cast<off_t>(file.size())) == 0))
    err = errno;
  // The new file's bytes reach the disk before its name does: renamed first, a power
  // cut could leave the name on blocks never written, and the old file gone.
  if (err == 0) err = injected("sync");
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    // Kept, with whatever room it holds, for the next try.
    reportWriteError("cannot write " + temp.filename().string(), err);
    return false;
  }
  // The sync thread must not be inside fdatasync on the descriptor being replaced.
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return !syncing_; });
  const int refused = injected("rename");
  if (refused != 0 || ::rename(temp.c_str(), path_.c_str()) != 0) {
    err = refused != 0 ? refused : errno;
    lock.unlock();
    ::close(fd);
    ::unlink(temp.c_str());
    reportWriteError("cannot replace the file", err);
    return false;
  }
  // The rename itself must reach the disk for the new file to be the durable one.
  std::filesystem::path dir = path_.parent_path();
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  slotBytes_ = bytes;
  rewrite_ = false;
  slotGeneration_ = {};
  slotGeneration_[0] = generation_ + 1;
  if (keepPrevious) slotGeneration_[1] = generation_;
  lastSlot_ = 0;
  durableSlot_ = 0;
  pendingSlot_ = -1;
  dirty_ = false;
  lock.unlock();
  // The room for the next growth, while the disk still has it.
  reserveRoom(slotBytes_);
  return true;
}

void FileStore::syncOnce(std::unique_lock<std::mutex>& lock) {
  cv_.wait(lock, [&] { return !syncing_; });
  if (!dirty_ || fd_ < 0 || lastSlot_ < 0) return;
  // The slot of the last completed flush stays untouched until it is durable: the
  // flushes meanwhile go to the other free slot.
  const int slot = lastSlot_;
  const int fd = fd_;
  pendingSlot_ = slot;
  syncing_ = true;
  dirty_ = false;
  lock.unlock();
  const bool ok = ::fdatasync(fd) == 0;
  const int err = errno;
  lock.lock();
  syncing_ = false;
  pendingSlot_ = -1;
  if (ok) {
    durableSlot_ = slot;
  } else {
    dirty_ = true;
    syncError_ = err;
  }
  cv_.notify_all();
}

void FileStore::sync() {
  std::unique_lock lock(mutex_);
  syncOnce(lock);
}

void FileStore::syncLoop() {
  std::unique_lock lock(mutex_);
  auto lastSync = std::chrono::steady_clock::now() - options_.syncInterval;
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || dirty_; });
    if (stop_) return;
    // Gather a burst of saves into one fdatasync.
    cv_.wait_until(lock, lastSync + options_.syncInterval, [&] { return stop_; });
    if (stop_) return;
    syncOnce(lock);
    lastSync = std::chrono::steady_clock::now();
  }
}

}  // namespace plat
