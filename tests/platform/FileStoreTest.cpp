// The slot-file preference store: values round trip through the file, damaged files
// never crash and end in a stated outcome, the previous generation survives, and a
// synced generation survives losing every page written after it.
#include "platform/FileStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "platform/Paths.h"
#include "tests/support/OwnMounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using plat::FileStore;
using plat::FileStoreOptions;
using plat::StoreLoad;

constexpr FileStoreOptions kNoSyncThread{false, std::chrono::milliseconds(0)};

using plat::testing::readBytes;
using plat::testing::writeBytes;

bool anyLineContains(const eng::LogCapture& log, std::string_view part) {
  for (auto& line : log.lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// A bit-at-a-time CRC-32, written apart from the store's table-driven one, to build
// files by hand.
std::uint32_t crc32(std::string_view s) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : s) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

std::string le(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

std::string payloadOf(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string p = le(items.size(), 4);
  for (auto& [k, v] : items) p += le(k.size(), 4) + k + le(v.size(), 4) + v;
  return p;
}

// One slot image with a correct checksum over whatever payload it is given.
std::string slotImage(std::uint64_t generation, std::uint32_t slotBytes, std::string_view payload) {
  std::string h = le(0x564B4950, 4) + le(1, 2) + le(32, 2) + le(generation, 8) + le(slotBytes, 4) +
                  le(payload.size(), 4) + le(0, 4) + le(0, 4);
  std::string image = h + std::string(payload);
  std::string crc = le(crc32(image), 4);
  image.replace(24, 4, crc);
  return image;
}

// A whole file of four slots of `slotBytes`; slot i holds images[i] when given.
std::string fileOf(std::uint32_t slotBytes, const std::vector<std::string>& images) {
  std::string file(4 * std::size_t{slotBytes}, '\0');
  for (std::size_t i = 0; i < images.size(); ++i) file.replace(i * slotBytes, images[i].size(), images[i]);
  return file;
}

class FileStoreTest : public ::testing::Test {
 protected:
  plat::testing::TempFolder dir;
  std::filesystem::path file = dir / "prefs.dat";
};

TEST_F(FileStoreTest, ValuesOfAnyBytesComeBackAfterReopening) {
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"json", R"({"Id":"local-0011","userName":"플레이어","gold":9007199254740993})"},
      {"id", "local-00112233aabbccdd"},
      {"empty", ""},
      {"binary", binary},
      {std::string("key\0with\0nuls", 13), std::string("\0\0\0", 3)},
      {"한글 키", "값 — ünïcödé ✓ 🚀"},
      {"quote\"and\\slash\nnewline", "=;,\r\n\t"},
      {"two-kilobytes", std::string(2048, 'x')},
      // Larger than a page: the file has to grow its slots.
      {"large", std::string(300000, '\xAB')},
  };
  {
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.loadResult(), StoreLoad::Fresh);
    for (auto& [k, v] : cases) store.setString(k, v);
    store.flush();
  }
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Loaded);
  for (auto& [k, v] : cases) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(store.hasKey(k));
    EXPECT_EQ(store.getString(k), v);
  }
  EXPECT_FALSE(store.hasKey("missing"));
  EXPECT_EQ(store.getString("missing"), std::nullopt);
}

TEST_F(FileStoreTest, OnlyFlushedChangesReachTheFile) {
  {
    FileStore store(file, kNoSyncThread);
    store.setString("json", "saved");
    store.setString("id", "p1");
    store.flush();
    store.setString("json", "changed but never flushed");
    store.deleteKey("id");
  }
  {
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.getString("json"), "saved");
    EXPECT_EQ(store.getString("id"), "p1");
    store.deleteKey("id");
    store.flush();
  }
  FileStore store(file, kNoSyncThread);
  EXPECT_FALSE(store.hasKey("id"));
  EXPECT_EQ(store.getString("json"), "saved");
}

TEST_F(FileStoreTest, FileIsPrivateToTheUser) {
  {
    FileStore store(file, kNoSyncThread);
    store.setString("json", "x");
    store.flush();
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A file loosened by someone else is tightened on opening.
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  FileStore store(file, kNoSyncThread);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileStoreTest, PreviousGenerationIsKeptAcrossFlushesGrowthAndReopening) {
  {
    FileStore store(file, kNoSyncThread);
    store.setString("json", "gen1");
    store.flush();
    EXPECT_EQ(store.previousString("json"), std::nullopt);
    store.setString("json", "gen2");
    store.flush();
    EXPECT_EQ(store.getString("json"), "gen2");
    EXPECT_EQ(store.previousString("json"), "gen1");
    // A flush without a change is no new generation: the previous one stays gen1.
    store.flush();
    EXPECT_EQ(store.previousString("json"), "gen1");
    EXPECT_EQ(store.generation(), 2u);
    // Growing the file keeps the generation before it.
    store.setString("json", std::string(20000, 'g'));
    store.flush();
    EXPECT_EQ(store.previousString("json"), "gen2");
  }
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.getString("json"), std::string(20000, 'g'));
  EXPECT_EQ(store.previousString("json"), "gen2");
  EXPECT_EQ(std::filesystem::file_size(file) % (4 * FileStore::kPageBytes), 0u);
}

TEST_F(FileStoreTest, DamagedNewestCopyFallsBackToTheOlderGeneration) {
  {
    FileStore store(file, kNoSyncThread);
    store.setString("json", "older");
    store.flush();
    store.setString("json", "newer");
    store.flush();
  }
  // Find the slot holding "newer" and cut through its payload, as a kill mid-write would.
  std::string bytes = readBytes(file);
  std::size_t at = bytes.find("newer");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 2] ^= 0x55;
  writeBytes(file, bytes);

  eng::LogCapture log;
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Recovered);
  EXPECT_EQ(store.getString("json"), "older");
  EXPECT_TRUE(anyLineContains(log, "prefs.dat: copy"));
  // The store carries on: the next flush lands and wins.
  store.setString("json", "after");
  store.flush();
  FileStore again(file, kNoSyncThread);
  EXPECT_EQ(again.getString("json"), "after");
}

TEST_F(FileStoreTest, TruncatedFileKeepsWhatIsWholeAndIsRewrittenAtTheNextSave) {
  {
    FileStore store(file, kNoSyncThread);
    store.setString("json", "first");
    store.flush();
    store.setString("json", "second");
    store.flush();
  }
  // Slots 0 and 1 hold the two generations; cut the file inside slot 1's page.
  std::filesystem::resize_file(file, FileStore::kPageBytes + 40);
  eng::LogCapture log;
  {
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.loadResult(), StoreLoad::Recovered);
    EXPECT_EQ(store.getString("json"), "first");
    EXPECT_TRUE(anyLineContains(log, "unexpected size"));
    store.setString("json", "third");
    store.flush();
  }
  EXPECT_EQ(std::filesystem::file_size(file), 4 * FileStore::kPageBytes);
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Loaded);
  EXPECT_EQ(store.getString("json"), "third");
  EXPECT_EQ(store.previousString("json"), "first");
}

// A file cut short (a copy that stopped, a disk that filled) whose first slot a kill
// tore: the slots are found from any header still whole, and every whole copy is
// read, the newest first and the one before it as the previous generation.
TEST_F(FileStoreTest, CutShortFileWithATornFirstSlotKeepsEveryWholeCopy) {
  constexpr std::uint32_t page = FileStore::kPageBytes;
  auto copy = [](std::uint64_t gen, std::uint32_t slot) {
    return slotImage(gen, slot, payloadOf({{"json", "save " + std::to_string(gen)}}));
  };
  // Slot 0 as a kill mid-write leaves it: a header begun over the old one, or the
  // old header with a payload that no longer checks.
  auto tornHeader = [](std::uint32_t) { return std::string("PIK\x01garbage", 11); };
  auto tornPayload = [&](std::uint32_t slot) {
    std::string s = copy(9, slot);
    s[40] ^= 0x55;
    return s;
  };
  struct Case {
    const char* name;
    std::uint32_t slotBytes;
    std::function<std::string(std::uint32_t)> slot0;
    std::uint64_t cutAt;  // bytes kept
  };
  const Case cases[] = {
      {"one-page slots cut after three", page, tornHeader, 3 * page},
      {"two-page slots cut inside the fourth", 2 * page, tornHeader, 3 * 2 * page + 100},
      {"three-page slots cut just past the third's copy", 3 * page, tornHeader, 2 * 3 * page + 200},
      {"two-page slots, first payload torn, cut after three", 2 * page, tornPayload, 3 * 2 * page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fileOf(c.slotBytes, {c.slot0(c.slotBytes), copy(7, c.slotBytes), copy(8, c.slotBytes)});
    bytes.resize(c.cutAt);
    const plat::StoreImage image = plat::readStoreImage(bytes);
    EXPECT_EQ(image.slotBytes, c.slotBytes);
    std::string found;
    for (auto& copy : image.copies) found += std::to_string(copy.slot) + ":" + std::to_string(copy.generation) + " ";
    EXPECT_EQ(found, "2:8 1:7 ");
    EXPECT_EQ(image.damaged, std::vector<int>{0});
    EXPECT_FALSE(image.wholeSize);

    writeBytes(file, bytes);
    for (auto& kept : plat::keptAside(file, "bad")) std::filesystem::remove(kept);
    eng::LogCapture log;
    {
      FileStore store(file, kNoSyncThread);
      EXPECT_EQ(store.loadResult(), StoreLoad::Recovered);
      EXPECT_EQ(store.getString("json"), "save 8");
      EXPECT_EQ(store.previousString("json"), "save 7");
      EXPECT_TRUE(plat::keptAside(file, "bad").empty());
      store.setString("json", "save 9");
      store.flush();
    }
    // Rewritten whole: read back as it was saved, nothing passed over.
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.loadResult(), StoreLoad::Loaded);
    EXPECT_EQ(store.getString("json"), "save 9");
    EXPECT_EQ(store.previousString("json"), "save 8");
  }
}

struct BadFile {
  const char* name;
  std::string bytes;
};

// Files with no usable copy at all: each must open as an empty store, say so in the
// log, keep the bad file for inspection, and accept saves again.
TEST_F(FileStoreTest, FilesWithNoUsableCopyStartEmpty) {
  constexpr std::uint32_t page = FileStore::kPageBytes;
  std::mt19937 rng(7);
  std::string noise(4 * page, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  auto one = [&](std::string_view payload) { return fileOf(page, {slotImage(1, page, payload)}); };
  const std::string good = payloadOf({{"json", "x"}});

  const std::vector<BadFile> cases = {
      {"empty file", ""},
      {"random bytes", noise},
      {"a few bytes", "PIKV"},
      {"all zeros", std::string(4 * page, '\0')},
      // Checksums that hold over lengths that lie.
      {"entry count beyond the payload", one(le(0xFFFFFFFFu, 4))},
      {"key length beyond the payload", one(le(1, 4) + le(0xFFFFFFF0u, 4) + "json")},
      {"value length beyond the payload", one(le(1, 4) + le(4, 4) + "json" + le(1000, 4) + "x")},
      {"bytes after the last entry", one(good + "junk")},
      {"the same key twice", one(payloadOf({{"json", "a"}, {"json", "b"}}))},
      {"generation zero", fileOf(page, {slotImage(0, page, good)})},
      // One byte more than the slot holds, checksummed over all of it.
      {"payload longer than its slot",
       fileOf(page, {slotImage(1, page, payloadOf({{"json", std::string(page - 32 + 1 - 16, 'z')}}))})},
      {"slot size that is not a page multiple", fileOf(page, {slotImage(1, 5000, good)})},
      {"checksum off by one bit", [&] {
         std::string f = one(good);
         f[24] ^= 1;
         return f;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(file, c.bytes);
    for (auto& kept : plat::keptAside(file, "bad")) std::filesystem::remove(kept);
    eng::LogCapture log;
    {
      FileStore store(file, kNoSyncThread);
      EXPECT_EQ(store.loadResult(), StoreLoad::Corrupt);
      EXPECT_FALSE(store.hasKey("json"));
      EXPECT_EQ(store.previousString("json"), std::nullopt);
      EXPECT_TRUE(anyLineContains(log, "prefs.dat: ")) << "no log line";
      const auto kept = plat::keptAside(file, "bad");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(readBytes(kept[0]), c.bytes);
      store.setString("json", "fresh");
      store.flush();
    }
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.getString("json"), "fresh");
  }
}

TEST_F(FileStoreTest, HandMadeFileInTheDocumentedLayoutIsRead) {
  constexpr std::uint32_t page = FileStore::kPageBytes;
  writeBytes(file, fileOf(page, {slotImage(7, page, payloadOf({{"json", "seven"}})), {},
                                 slotImage(9, page, payloadOf({{"json", "nine"}, {"id", "p"}}))}));
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Loaded);
  EXPECT_EQ(store.getString("json"), "nine");
  EXPECT_EQ(store.getString("id"), "p");
  EXPECT_EQ(store.previousString("json"), "seven");
  EXPECT_EQ(store.generation(), 9u);
}

TEST_F(FileStoreTest, FileTooLargeToBeOursIsNotRead) {
  {
    std::ofstream out(file);
  }
  // Sparse: costs no disk, and must not be read into memory either.
  std::filesystem::resize_file(file, std::uint64_t{4} * FileStore::kMaxSlotBytes + FileStore::kPageBytes);
  eng::LogCapture log;
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Corrupt);
  EXPECT_TRUE(anyLineContains(log, "too large"));
}

TEST_F(FileStoreTest, WriteFailureIsLoggedOnceAndKeepsTheValuesInMemory) {
  std::filesystem::path nowhere = dir / "no-such-folder" / "prefs.dat";
  eng::LogCapture log;
  FileStore store(nowhere, kNoSyncThread);
  for (int i = 0; i < 10; ++i) {
    store.setString("json", std::to_string(i));
    store.flush();
  }
  EXPECT_EQ(store.getString("json"), "9");
  EXPECT_EQ(store.generation(), 0u);
  int failures = 0;
  for (auto& line : log.lines()) failures += line.find("cannot create") != std::string::npos;
  EXPECT_EQ(failures, 1);
  // Once the folder is there, saving resumes and says so.
  std::filesystem::create_directory(nowhere.parent_path());
  store.setString("json", "landed");
  store.flush();
  EXPECT_TRUE(anyLineContains(log, "saving works again"));
  FileStore reread(nowhere, kNoSyncThread);
  EXPECT_EQ(reread.getString("json"), "landed");
}

// Power-loss model: pages written since the last completed sync may come back as
// anything. Destroying every such page must still leave the synced generation or a
// newer whole one, whatever mix of flushes and syncs came before.
TEST_F(FileStoreTest, SyncedGenerationSurvivesLosingEveryPageWrittenAfterIt) {
  constexpr std::size_t page = FileStore::kPageBytes;
  FileStore store(file, kNoSyncThread);
  std::mt19937 rng(11);
  std::string durable;
  int durableGen = 0;
  auto value = [](int gen) { return "generation " + std::to_string(gen) + std::string(1500, 'v'); };
  for (int gen = 1; gen <= 40; ++gen) {
    store.setString("json", value(gen));
    store.flush();
    if (gen == 1 || rng() % 4 == 0) {
      store.sync();
      durable = readBytes(file);
      durableGen = gen;
    }
    std::string now = readBytes(file);
    ASSERT_EQ(now.size(), durable.size());
    for (std::size_t at = 0; at < now.size(); at += page)
      if (now.compare(at, page, durable, at, page) != 0)
        for (std::size_t i = at; i < at + page; ++i) now[i] = static_cast<char>(rng());
    std::filesystem::path cut = dir / "after-power-cut.dat";
    writeBytes(cut, now);
    eng::LogCapture quiet;
    FileStore after(cut, kNoSyncThread);
    auto text = after.getString("json");
    ASSERT_TRUE(text.has_value()) << "generation " << gen << ": nothing survived";
    int survived = std::stoi(text->substr(11));
    EXPECT_GE(survived, durableGen) << "at generation " << gen;
    EXPECT_EQ(*text, value(survived));
  }
}

TEST_F(FileStoreTest, BackgroundSyncAndDestructorLeaveTheFileReadable) {
  {
    FileStore store(file, FileStoreOptions{true, std::chrono::milliseconds(1)});
    for (int i = 0; i < 500; ++i) {
      store.setString("json", std::string(2000, 'a' + static_cast<char>(i % 26)) + std::to_string(i));
      store.flush();
    }
  }
  FileStore store(file, kNoSyncThread);
  EXPECT_EQ(store.loadResult(), StoreLoad::Loaded);
  EXPECT_EQ(store.getString("json"), std::string(2000, 'a' + static_cast<char>(499 % 26)) + "499");
  EXPECT_EQ(store.generation(), 500u);
}

// ---- files the store must read but never write ----------------------------------

int countLines(const eng::LogCapture& log, std::string_view part) {
  int n = 0;
  for (auto& line : log.lines()) n += line.find(part) != std::string::npos;
  return n;
}

void saveRecord(const std::filesystem::path& file, std::string_view json) {
  FileStore store(file, kNoSyncThread);
  store.setString("json", json);
  store.flush();
}

// What opening an unwritable store did, as text: the child of inOwnMounts can only
// report this way, and the direct cases compare the same text.
std::string unwritableOutcome(const std::filesystem::path& file, const plat::StoreFaults& faults = {}) {
  const std::string before = readBytes(file);
  eng::LogCapture log;
  std::string out;
  {
    FileStore store(file, kNoSyncThread, faults);
    out += "json=" + store.getString("json").value_or("(none)");
    out += store.loadResult() == StoreLoad::Loaded ? " loaded" : " not-loaded";
    out += store.writable() ? " writable" : " read-only";
    out += store.lastError().find("progress cannot be saved") != std::string::npos ? " told" : " silent";
    store.setString("json", "played on");
    store.flush();
    store.setString("json", std::string(20000, 'g'));
    store.flush();
    out += " in-memory=" + store.getString("json").value_or("").substr(0, 1);
  }
  out += countLines(log, "progress cannot be saved") == 1 ? " logged-once" : " logged-" +
         std::to_string(countLines(log, "progress cannot be saved"));
  out += plat::keptAside(file, "bad").empty() ? " kept-in-place" : " set-aside";
  out += readBytes(file) == before ? " unchanged" : " changed";
  return out;
}

constexpr const char* kUnwritableOutcome =
    "json=kept loaded read-only told in-memory=g logged-once kept-in-place unchanged";

// A store the system refuses to write (mode 0400, a read-only file system) still holds
// the player's record: it is read, played on, never set aside, and the player is told
// once that progress cannot be saved.
TEST_F(FileStoreTest, UnwritableStoreIsReadAndKeptNotSetAside) {
  struct Case {
    const char* name;
    int refusal;
  };
  // The refusal injected at the open: each errno the system gives for these.
  for (const Case& c : {Case{"mode 0400 (EACCES)", EACCES}, Case{"read-only file system (EROFS)", EROFS},
                        Case{"immutable file (EPERM)", EPERM}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    saveRecord(file, "kept");
    const int refusal = c.refusal;
    EXPECT_EQ(unwritableOutcome(file, [refusal](std::string_view step) { return step == "open" ? refusal : 0; }),
              kUnwritableOutcome);
  }
}

// A store the system will not let be read at all (another user's file of mode 0600,
// as one run under sudo leaves it; a disk giving I/O errors) may hold the player's
// whole record: it is never set aside and never written over, the game plays on in
// memory, and the player is told who owns the file and how to give the folder back.
TEST_F(FileStoreTest, StoreThatCannotBeReadIsKeptAsItIsAndNeverWritten) {
  struct Case {
    const char* name;
    int atOpen;  // refused opening for writing
    int atRead;  // refused opening for reading
  };
  const Case cases[] = {
      {"another user's file (EACCES)", EACCES, EACCES},
      {"not permitted (EPERM)", EPERM, EPERM},
      {"an I/O error at the open", EIO, 0},
      {"an I/O error opening for reading", EACCES, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    saveRecord(file, "kept");
    const std::string before = readBytes(file);
    auto faults = [c](std::string_view step) { return step == "open" ? c.atOpen : step == "read" ? c.atRead : 0; };
    eng::LogCapture log;
    {
      FileStore store(file, kNoSyncThread, faults);
      EXPECT_EQ(store.loadResult(), StoreLoad::Unreadable);
      EXPECT_FALSE(store.writable());
      EXPECT_FALSE(store.hasKey("json"));
      EXPECT_NE(store.problem().find("prefs.dat cannot be read"), std::string::npos) << store.problem();
      EXPECT_NE(store.problem().find("sudo chown -R " + std::to_string(::geteuid())), std::string::npos)
          << store.problem();
      EXPECT_NE(store.problem().find(dir.path().string()), std::string::npos) << store.problem();
      EXPECT_NE(store.lastError().find("progress cannot be saved"), std::string::npos) << store.lastError();
      // A new player's first save must not reach the file.
      store.setString("json", "a new player");
      store.flush();
      store.sync();
    }
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(plat::keptAside(file, "bad").empty());
    EXPECT_EQ(countLines(log, "kept as it is"), 1);
    // Once the file is readable again, the record is all there.
    FileStore mended(file, kNoSyncThread);
    EXPECT_EQ(mended.getString("json"), "kept");
  }
}

TEST_F(FileStoreTest, StoreAtMode0400IsReadAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: mode bits refuse nothing (the injected EACCES case covers it)";
  saveRecord(file, "kept");
  ASSERT_EQ(chmod(file.c_str(), 0400), 0);
  EXPECT_EQ(unwritableOutcome(file), kUnwritableOutcome);
}

TEST_F(FileStoreTest, StoreOnAReadOnlyFileSystemIsReadAndKept) {
  saveRecord(file, "kept");
  std::string why;
  auto out = plat::testing::inOwnMounts(
      [&] {
        std::string refused = plat::testing::makeReadOnly(dir.path());
        return refused.empty() ? unwritableOutcome(file) : "setup: " + refused;
      },
      &why);
  if (!out) GTEST_SKIP() << why << " (the injected EROFS case covers it)";
  EXPECT_EQ(*out, kUnwritableOutcome);
}

// A file whose generations sit near 2^64 (a wrapped counter, or a foreign writer):
// whatever it claims, every save made after opening it must win at the next launch,
// and a copy cut at the wrap must not be blamed as damaged.
TEST_F(FileStoreTest, NewestSaveWinsWhateverGenerationTheFileClaims) {
  constexpr std::uint32_t page = FileStore::kPageBytes;
  constexpr std::uint64_t top = ~std::uint64_t{0};
  auto copy = [&](std::uint64_t gen, std::string_view json) { return slotImage(gen, page, payloadOf({{"json", std::string(json)}})); };
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // what opening it gives
  };
  const Case cases[] = {
      {"at the top of the counter", fileOf(page, {copy(top - 1, "older"), copy(top, "newest")}), "newest"},
      {"just past 2^48", fileOf(page, {copy(FileStore::kMaxGeneration + 1, "newest"), copy(7, "sane")}), "sane"},
      // What the wrap left: the saves after it restarted at 1 and are the newest.
      {"saves after a wrap", fileOf(page, {copy(top, "before the wrap"), copy(1, "after 1"), copy(2, "after 2")}),
       "after 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(file, c.bytes);
    eng::LogCapture log;
    for (int round = 1; round <= 3; ++round) {
      FileStore store(file, kNoSyncThread);
      EXPECT_EQ(store.getString("json"), round == 1 ? c.expected : "save " + std::to_string(round - 1));
      EXPECT_LE(store.generation(), FileStore::kMaxGeneration);
      store.setString("json", "save " + std::to_string(round));
      store.flush();
      EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    }
    FileStore last(file, kNoSyncThread);
    EXPECT_EQ(last.getString("json"), "save 3");
    EXPECT_EQ(last.previousString("json"), "save 2");
    EXPECT_EQ(countLines(log, "is damaged"), 0);
    EXPECT_GE(countLines(log, "more than saves can reach"), 1);
  }
}

// Every damaged file set aside survives the next one, up to the bound, oldest gone first.
TEST_F(FileStoreTest, EveryFileSetAsideSurvivesUpToTheBound) {
  constexpr int rounds = FileStore::kKeptAside + 4;
  for (int i = 0; i < rounds; ++i) {
    writeBytes(file, "not a store, round " + std::to_string(i));
    eng::LogCapture quiet;
    FileStore store(file, kNoSyncThread);
    EXPECT_EQ(store.loadResult(), StoreLoad::Corrupt);
  }
  const auto kept = plat::keptAside(file, "bad");
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(FileStore::kKeptAside));
  for (int k = 0; k < FileStore::kKeptAside; ++k)
    EXPECT_EQ(readBytes(kept[static_cast<std::size_t>(k)]),
              "not a store, round " + std::to_string(rounds - FileStore::kKeptAside + k));
}

// ---- a full disk -----------------------------------------------------------------

// The player hears that saving has stopped, the store tries again at every save, and
// says when saving works again. The failure is injected, so this runs anywhere.
TEST_F(FileStoreTest, FullDiskIsToldAndRetriedUntilSavingWorksAgain) {
  bool full = true;
  auto faults = [&full](std::string_view step) { return full && (step == "write" || step == "reserve") ? ENOSPC : 0; };
  eng::LogCapture log;
  FileStore store(file, kNoSyncThread, faults);
  for (int i = 0; i < 5; ++i) {
    store.setString("json", "save " + std::to_string(i));
    store.flush();
    EXPECT_TRUE(store.writable());
    EXPECT_NE(store.lastError().find("progress is not being saved"), std::string::npos) << store.lastError();
  }
  EXPECT_EQ(countLines(log, "saving has stopped"), 1);
  full = false;
  store.flush();
  EXPECT_EQ(store.lastError(), "");
  EXPECT_EQ(countLines(log, "saving works again"), 1);
  FileStore reread(file, kNoSyncThread);
  EXPECT_EQ(reread.getString("json"), "save 4");
}

// On a real disk that fills up: the first save that needs the file to grow lands in
// the room set aside when the store opened; a record beyond that room stops saving
// (and says so) until the disk has room again.
TEST_F(FileStoreTest, FirstGrowthOnAFullDiskLandsInTheRoomSetAside) {
  std::string why;
  auto out = plat::testing::inOwnMounts(
      [&]() -> std::string {
        std::string refused = plat::testing::mountSmallDisk(dir.path(), 512 * 1024);
        if (!refused.empty()) return "setup: " + refused;
        eng::LogCapture log;
        std::string out;
        FileStore store(file, kNoSyncThread);
        store.setString("json", "start");
        store.flush();
        // Fill the disk to the last block.
        {
          int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
          std::string block(4096, 'f');
          while (::write(fd, block.data(), block.size()) > 0) {
          }
          std::string byte = "f";
          while (::write(fd, byte.data(), 1) > 0) {
          }
          ::close(fd);
        }
        store.setString("json", std::string(5000, 'a'));
        store.flush();
        out += store.lastError().empty() ? "grew" : "stopped at growth: " + store.lastError();
        {
          FileStore reread(file, kNoSyncThread);
          out += reread.getString("json") == std::string(5000, 'a') ? " read-back" : " lost";
        }
        store.setString("json", std::string(30000, 'b'));
        store.flush();
        store.flush();
        out += store.lastError().find("progress is not being saved") != std::string::npos ? " told" : " silent";
        out += " stopped-lines=" + std::to_string(countLines(log, "saving has stopped"));
        std::filesystem::remove(dir / "filler");
        store.setString("json", std::string(30000, 'c'));
        store.flush();
        out += store.lastError().empty() ? " resumed" : " still failing";
        FileStore reread(file, kNoSyncThread);
        out += reread.getString("json") == std::string(30000, 'c') ? " read-back" : " lost";
        return out;
      },
      &why);
  if (!out) GTEST_SKIP() << why << " (the injected full disk case covers the telling and the retry)";
  EXPECT_EQ(*out, "grew read-back told stopped-lines=1 resumed read-back");
}

// ---- a whole new file ------------------------------------------------------------

// A whole new file (the first save, a record outgrowing its slots) is made under a
// temporary name, synced to the disk, and only then given the store's name: at the
// sync the new file is whole and the old one still in place, and a sync that fails
// (an I/O error) never replaces the old file.
TEST_F(FileStoreTest, ANewFileReachesTheDiskBeforeItTakesTheName) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  saveRecord(file, "small");
  const std::string before = readBytes(file);
  struct Case {
    const char* name;
    int syncError;
    const char* steps;     // the writing steps of the save that grows the file
    const char* atSync;    // what the two names hold when the sync is asked
    const char* readBack;  // what the next launch reads
  };
  const Case cases[] = {
      {"the sync lands", 0, "write sync rename reserve ", "new:grown old:small", "grown"},
      {"the sync fails", EIO, "write sync ", "new:grown old:small", "small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(file, before);
    std::string steps, atSync;
    auto faults = [&](std::string_view step) {
      steps += std::string(step) + " ";
      if (step != "sync") return 0;
      auto json = [](const std::filesystem::path& p) {
        const std::string bytes = readBytes(p);
        const plat::StoreImage image = plat::readStoreImage(bytes);
        if (image.copies.empty()) return std::string("none");
        auto items = plat::parseStorePayload(image.copies[0].payload);
        for (auto& [k, v] : *items)
          if (k == "json") return v.size() > 100 ? std::string("grown") : v;
        return std::string("no json");
      };
      atSync = "new:" + json(temp) + " old:" + json(file);
      return c.syncError;
    };
    eng::LogCapture log;
    {
      FileStore store(file, kNoSyncThread, faults);
      // Larger than a page: the file must grow.
      store.setString("json", std::string(6000, 'g'));
      steps.clear();
      store.flush();
      EXPECT_EQ(steps, c.steps);
      EXPECT_EQ(atSync, c.atSync);
      EXPECT_EQ(store.lastError().empty(), c.syncError == 0) << store.lastError();
    }
    FileStore reread(file, kNoSyncThread);
    const auto json = reread.getString("json");
    EXPECT_EQ(json && json->size() > 100 ? "grown" : json.value_or("none"), c.readBack);
  }
}

// ---- links --------------------------------------------------------------------------

// Nothing the store writes goes through a link it did not make. A linked prefs.dat is
// read and played on but never written (its target keeps its record, the link stays);
// a link planted as the temporary file is removed, never followed.
TEST_F(FileStoreTest, LinksAreNeverWrittenThrough) {
  const std::filesystem::path outside = dir / "outside";
  std::filesystem::create_directory(outside);
  const std::filesystem::path target = outside / "real.dat";
  const std::filesystem::path temp = dir / "prefs.dat.tmp";
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* expected;
  };
  const std::string victim = "a file outside the data folder";
  auto reset = [&] {
    std::filesystem::remove(file);
    std::filesystem::remove(temp);
    std::filesystem::remove(target);
    saveRecord(target, "the player's record");
  };
  const Case cases[] = {
      {"prefs.dat is a symbolic link", [&] { std::filesystem::create_symlink(target, file); },
       "record read-only symbolic-link link-kept target-unchanged"},
      {"prefs.dat is a hard link", [&] { std::filesystem::create_hard_link(target, file); },
       "record read-only other-names file-kept target-unchanged"},
      {"prefs.dat.tmp is a symbolic link out of the folder",
       [&] {
         std::filesystem::copy_file(target, file);
         std::filesystem::remove(target);
         writeBytes(target, victim);
         std::filesystem::create_symlink(target, temp);
       },
       "record writable saved target-unchanged"},
      {"prefs.dat.tmp is a hard link to a file outside",
       [&] {
         std::filesystem::copy_file(target, file);
         std::filesystem::remove(target);
         writeBytes(target, victim);
         std::filesystem::create_hard_link(target, temp);
       },
       "record writable saved target-unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.plant();
    const std::string targetBefore = readBytes(target);
    eng::LogCapture log;
    std::string out;
    {
      FileStore store(file, kNoSyncThread);
      out += store.getString("json") == "the player's record" ? "record" : "no-record";
      out += store.writable() ? " writable" : " read-only";
      if (!store.writable()) {
        out += store.lastError().find("symbolic link") != std::string::npos ? " symbolic-link"
               : store.lastError().find("other names") != std::string::npos ? " other-names"
                                                                            : " unexplained";
      }
      // A small save and one that makes the file grow.
      store.setString("json", "later");
      store.flush();
      store.setString("json", std::string(50000, 'L'));
      store.flush();
    }
    if (std::filesystem::is_symlink(file)) {
      out += " link-kept";
    } else if (std::filesystem::hard_link_count(file) > 1) {
      out += " file-kept";
    } else {
      FileStore reread(file, kNoSyncThread);
      out += reread.getString("json") == std::string(50000, 'L') ? " saved" : " not-saved";
    }
    out += readBytes(target) == targetBefore ? " target-unchanged" : " target-written";
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
