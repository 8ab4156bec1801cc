// Kills a process that saves as fast as it can, at random instants, and checks that
// the store it leaves behind always holds one whole generation: the last one whose
// flush returned, or the one being written when the kill came.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "platform/FileStore.h"
#include "tests/support/TempFolder.h"

namespace {

using plat::FileStore;
using plat::FileStoreOptions;

std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// A record that proves itself: its generation, filler drawn from the generation, and
// a hash of everything before it. About 2 KB, and every fourth one 24 KB: a write
// spanning pages is one that a kill can cut short (and the file must grow once).
std::string recordOf(std::uint64_t gen) {
  std::size_t size = gen % 4 == 0 ? 24000 : 1800 + gen % 400;
  std::string text = "gen=" + std::to_string(gen) + ";";
  // A cheap generator: the saver should spend its time saving.
  std::uint64_t x = gen * 0x9E3779B97F4A7C15ull + 1;
  while (text.size() < size) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    text.push_back(static_cast<char>('a' + (x >> 59)));
  }
  return text + ";hash=" + std::to_string(fnv1a(text));
}

// The generation of a well-formed record, 0 for anything else.
std::uint64_t checkRecord(const std::string& text) {
  std::size_t hashAt = text.rfind(";hash=");
  if (text.rfind("gen=", 0) != 0 || hashAt == std::string::npos) return 0;
  if (std::to_string(fnv1a(std::string_view(text).substr(0, hashAt))) != text.substr(hashAt + 6)) return 0;
  std::uint64_t gen = std::stoull(text.substr(4));
  return recordOf(gen) == text ? gen : 0;
}

struct Shared {
  // The newest generation whose flush has returned in the child.
  std::atomic<std::uint64_t> completed{0};
};

[[noreturn]] void saveForever(const std::filesystem::path& file, Shared* shared) {
  eng::setLogSink([](std::string_view) {});
  // A short sync interval, so that kills also land in and around fdatasync.
  FileStore store(file, FileStoreOptions{true, std::chrono::milliseconds(2)});
  std::uint64_t gen = 0;
  if (auto text = store.getString("json")) gen = checkRecord(*text);
  for (;;) {
    ++gen;
    // Two keys in one generation: a reader must never see them from different ones.
    store.setString("json", recordOf(gen));
    store.setString("id", std::to_string(gen));
    store.flush();
    shared->completed.store(gen, std::memory_order_release);
    if (gen % 50 == 0) store.sync();
  }
}

// Kills and reaps the child if a failed assertion leaves the round early, so that no
// saver outlives the test.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  // Kills the child and returns its wait status.
  int killNow() {
    int status = 0;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

TEST(FileStoreKillTest, EveryKillLeavesOneWholeGeneration) {
  plat::testing::TempFolder dir;
  const std::filesystem::path file = dir / "prefs.dat";
  void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  auto* shared = new (mem) Shared;

  // Opening a store after a kill may log a damaged copy; hundreds of rounds need no
  // such lines on the console.
  struct Silence {
    Silence() { eng::setLogSink([](std::string_view) {}); }
    ~Silence() { eng::setLogSink(nullptr); }
  } silence;

  std::mt19937 rng(20240521);
  constexpr int kIterations = 300;
  int progressed = 0;
  std::uint64_t highest = 0;
  std::uint64_t inFlight = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kIterations; ++i) {
    // Every tenth round starts from no file, so kills also hit the first save (the
    // whole-file write and rename).
    if (i % 10 == 0) std::filesystem::remove(file);
    std::uint64_t before = 0;
    {
      FileStore store(file, FileStoreOptions{false, {}});
      if (auto text = store.getString("json")) before = checkRecord(*text);
    }
    shared->completed.store(0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(file, shared);
    ChildGuard guard(child);
    // Odd rounds kill during start-up (opening, the first save); even ones wait for
    // the saving loop to run and kill somewhere in it.
    if (i % 2 == 0) {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (shared->completed.load() == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      ASSERT_NE(shared->completed.load(), 0u) << "the saver never completed a flush";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
    const int status = guard.killNow();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";

    const std::uint64_t done = std::max(before, shared->completed.load());
    FileStore store(file, FileStoreOptions{false, {}});
    auto json = store.getString("json");
    auto id = store.getString("id");
    SCOPED_TRACE("round " + std::to_string(i) + ", last completed generation " + std::to_string(done));
    if (done == 0 && !json) {
      EXPECT_FALSE(id.has_value());
      continue;
    }
    ASSERT_TRUE(json.has_value()) << "a completed generation was lost";
    const std::uint64_t gen = checkRecord(*json);
    ASSERT_NE(gen, 0u) << "torn record";
    EXPECT_EQ(id, std::to_string(gen)) << "keys from different generations";
    EXPECT_GE(gen, done);
    EXPECT_LE(gen, done + 1);
    if (gen > before) ++progressed;
    if (gen == done + 1) ++inFlight;
    highest = std::max(highest, gen);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("rounds", kIterations);
  RecordProperty("rounds_with_progress", progressed);
  RecordProperty("kills_caught_mid_flush", static_cast<int>(inFlight));
  std::printf("kill test: %d rounds, %d saved something, %d kills landed after a write but before flush "
              "returned, highest generation %llu, %.1f s\n",
              kIterations, progressed, static_cast<int>(inFlight), static_cast<unsigned long long>(highest),
              seconds);
  shared->~Shared();
  munmap(mem, sizeof(Shared));
}

}  // namespace
