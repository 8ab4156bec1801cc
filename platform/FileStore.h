// The preference store kept in one file of the data folder (prefs.dat), written so that
// a kill at any instant leaves a whole generation, and cheap enough to save every frame.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/KeyValueStore.h"

namespace plat {

struct FileStoreOptions {
  // A background thread makes flushed generations durable against power loss, at most
  // once per this interval (a burst of saves costs one fdatasync). With it off, only
  // sync() and the destructor do.
  bool backgroundSync = true;
  std::chrono::milliseconds syncInterval{1000};
};

// For tests: asked before opening prefs.dat for reading when it cannot be written
// ("read"), and before each step that writes ("open" prefs.dat for writing,
// "reserve" room, "write" a slot or the new file, "sync" the new file to the disk,
// "rename" it into place); an errno it returns makes that step fail as the system
// would, 0 lets the step run.
using StoreFaults = std::function<int(std::string_view step)>;

// How opening the file went.
enum class StoreLoad {
  Fresh,      // no file yet: empty store
  Loaded,     // the newest generation read back whole
  Recovered,  // a damaged copy was passed over; an older whole generation was used
  Corrupt,    // nothing readable: the file was set aside (prefs.dat.bad-<time>), empty store
  // The system will not let the file be read (another user's, an I/O error): it is
  // kept as it is, the store starts empty and writes nothing this run.
  Unreadable,
};

// What the bytes of a store file hold (see the layout below). Pure: the fuzz target
// and the tests read files through it just as the store does.
struct StoreImage {
  struct Copy {
    int slot = 0;
    std::uint64_t generation = 0;
    std::string_view payload;  // into the bytes read
  };
  std::uint64_t slotBytes = 0;  // 0 when no copy is readable
  // Whole copies, the one to use first: sane generations newest first, then those
  // beyond kMaxGeneration (highest first), which only a foreign writer or a wrapped
  // counter can have made.
  std::vector<Copy> copies;
  // Slots that are neither a whole copy nor blank: a save cut off mid-write, or damage.
  std::vector<int> damaged;
  // The bytes are exactly kSlots slots long.
  bool wholeSize = false;
};
[[nodiscard]] StoreImage readStoreImage(std::string_view file);
// The entries of a payload; empty unless every length holds and no key repeats.
[[nodiscard]] std::optional<std::vector<std::pair<std::string, std::string>>> parseStorePayload(
    std::string_view payload);

// Layout. The file is kSlots slots of equal size, each a whole number of pages:
//
//   slot header (32 bytes, little-endian)
//     0 magic "PIKV"   4 format version (u16)   6 header size (u16)
//     8 generation (u64)   16 slot size (u32)   20 payload length (u32)
//    24 CRC-32 of header (with this field 0) and payload   28 zero
//   payload: entry count (u32), then per entry key length (u32), key bytes,
//            value length (u32), value bytes
//
// Why slots rather than write-a-temporary-and-rename: that costs ~160 us (~420 us with
// fsync) on the frame thread, and the game saves up to four times a frame. Overwriting
// one slot with pwrite lands in the page cache in about 3 us (bench/StoreBench.cpp) and
// survives a kill of the process; reading picks the newest slot whose CRC holds, so a
// slot torn by a kill mid-write simply loses to the older ones.
//
// Why four slots and not two: a flush never overwrites the slot of the last completed
// flush (kill safety), nor the slot that the last fdatasync made durable, nor the one
// an fdatasync in progress is making durable (power-loss safety). After a power cut
// the file therefore still holds the generation of the last completed sync whole,
// however many unsynced flushes followed it; with the sync thread's default interval
// that loses at most about a second of saves, and sync() (on pause, on quitting) none.
// The fourth slot leaves one free slot with
// all three held; slots are page-aligned so that rewriting one never touches another's
// disk blocks. The second-newest generation serves previousString().
//
// The file only changes size when a record outgrows its slot: then (and when the file
// is missing or has an unsound size) a complete new file is written to a temporary
// name, synced and renamed over the old one. That temporary, prefs.dat.tmp, is kept
// allocated between rewrites, as large as the file with slots twice today's size: a
// disk that fills up later still has the room for the record to grow into.
//
// Generations count saves from 1. No run of saves reaches kMaxGeneration, so a copy
// that claims more came from elsewhere: it ranks below every sane copy, and when it is
// all the file has, the next save renumbers the file from 1.
//
// Outside input: prefs.dat is only ever written as a plain file of the game's own. A
// symbolic link, a file with other names (hard links), one the system refuses to
// open for writing (mode 0400, a read-only file system) is read but never written:
// the record is played on, and writable() and lastError() tell that progress cannot
// be saved. One the system will not let be read at all (another user's file of mode
// 0600, an I/O error) is no damaged file either: it is kept as it is, nothing is
// written this run, and problem() says who owns it and how to give it back. Anything else that is not a readable store (a folder, a FIFO, a device,
// bytes with no whole copy) is set aside as prefs.dat.bad-<UTC time>, of which the
// newest kKeptAside are kept, and the store starts empty.
//
// Not thread-safe: use it from the frame thread only (the sync thread is internal).
class FileStore final : public eng::KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "prefs.dat";
  static constexpr int kSlots = 4;
  static constexpr std::uint32_t kPageBytes = 4096;
  static constexpr std::uint32_t kHeaderBytes = 32;
  // A bound on what a file may claim: the record is a few kilobytes.
  static constexpr std::uint32_t kMaxSlotBytes = 16u << 20;
  // 2^48 saves at four a frame and 60 frames a second take about 37,000 years.
  static constexpr std::uint64_t kMaxGeneration = std::uint64_t{1} << 48;
  // Damaged files set aside: the newest this many survive, the oldest go first.
  static constexpr int kKeptAside = 8;

  explicit FileStore(std::filesystem::path file, FileStoreOptions options = {}, StoreFaults faults = {});
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  [[nodiscard]] bool hasKey(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> getString(std::string_view key) const override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  // Writes the current content as a new generation; a no-op when nothing changed since
  // the last flush. A failure is logged and leaves the file at its previous generation.
  void flush() override;
  [[nodiscard]] std::optional<std::string> previousString(std::string_view key) const override;

  // Blocks until the last flushed generation is durable (fdatasync); for pausing on a
  // phone and for quitting. The destructor does it too.
  void sync();

  [[nodiscard]] StoreLoad loadResult() const noexcept { return loadResult_; }
  // The newest generation written to the file (0 before the first one).
  [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // False when the file is read but must not be written this run (see above): flushes
  // then keep the values in memory only.
  [[nodiscard]] bool writable() const noexcept { return writable_; }
  // Why progress is not being saved, for the player; empty while saves land. Set when
  // the store is not writable, and while saving fails (a full disk), when every later
  // flush tries again.
  [[nodiscard]] const std::string& lastError() const noexcept { return lastError_; }
  // The same reason without what follows from it, for the notice on screen.
  [[nodiscard]] std::string problem() const override { return problem_; }

 private:
  using Items = std::vector<std::pair<std::string, std::string>>;

  void load();
  [[nodiscard]] int injected(std::string_view step) const;
  void reserveRoom(std::uint64_t slotBytes);
  void buildPayload();
  void finishHeader(std::uint64_t generation, std::uint32_t slotBytes);
  [[nodiscard]] bool rewriteFile();
  [[nodiscard]] int chooseSlot() const;
  void syncOnce(std::unique_lock<std::mutex>& lock);
  void syncLoop();
  void reportWriteError(const std::string& what, int err);
  // Sets problem() and lastError() together; an empty reason clears both.
  void setProblem(std::string reason, std::string_view consequence);
  void moveAside(const std::string& why);
  void refuseUnreadable(int err);

  std::filesystem::path path_;
  FileStoreOptions options_;
  StoreFaults faults_;
  StoreLoad loadResult_ = StoreLoad::Fresh;

  Items items_;
  // The slot image being written: header then payload; reused to spare allocations.
  std::string image_;
  // Payloads of the newest generation in the file and of the one before it.
  std::string flushedPayload_;
  std::string previousPayload_;
  bool havePrevious_ = false;
  std::uint64_t generation_ = 0;
  std::uint32_t slotBytes_ = 0;
  // The next flush writes a whole new file (none yet, or an unsound one).
  bool rewrite_ = true;
  bool writeFailing_ = false;
  bool writable_ = true;
  std::string lastError_;
  std::string problem_;
  // Room for the next rewrite is set aside in the temporary file.
  std::uint64_t reservedBytes_ = 0;
  bool reserveFailing_ = false;

  // Shared with the sync thread.
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int fd_ = -1;
  std::array<std::uint64_t, kSlots> slotGeneration_{};
  int lastSlot_ = -1;
  int durableSlot_ = -1;
  int pendingSlot_ = -1;
  bool dirty_ = false;
  bool syncing_ = false;
  bool stop_ = false;
  int syncError_ = 0;
  std::thread syncer_;
};

}  // namespace plat
