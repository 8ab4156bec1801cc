// The cost of one save on the frame thread: FileStore's setString + flush of a 2 KB
// record, against writing the same bytes to a temporary file and renaming it (with and
// without fsync), the way most games save.
//
//   pi_bench --benchmark_filter='Store|TempRename' --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// Each benchmark also reports the 50th/99th percentile and the worst single save of its
// run (p50_us, p99_us, max_us): a frame cares about the tail, not only the mean.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/FileStore.h"

namespace {

// A scratch folder beside the other temporary files (same file system as the data
// folder on a usual desktop), removed afterwards.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pi-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  [[nodiscard]] std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A stand-in for the record's JSON: 2 KB whose digits change with every save, as the
// running timers make them change every frame.
class Record {
 public:
  Record() : text_(2048, ' ') {
    std::string head = R"({"Id":"local-00112233aabbccdd","userName":"플레이어","gold":)";
    text_.replace(0, head.size(), head);
    text_.back() = '}';
  }
  std::string_view next() {
    std::string digits = std::to_string(++count_);
    text_.replace(120, digits.size(), digits);
    return text_;
  }

 private:
  std::string text_;
  std::uint64_t count_ = 0;
};

class Latencies {
 public:
  explicit Latencies(benchmark::State& state) : state_(state) {
    samples_.reserve(1 << 20);
  }
  ~Latencies() {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    auto at = [&](double q) { return samples_[static_cast<std::size_t>(q * (samples_.size() - 1))]; };
    state_.counters["p50_us"] = at(0.50);
    state_.counters["p99_us"] = at(0.99);
    state_.counters["max_us"] = samples_.back();
  }
  Latencies(const Latencies&) = delete;
  Latencies& operator=(const Latencies&) = delete;
  template <typename F>
  void time(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    if (samples_.size() < samples_.capacity())
      samples_.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }

 private:
  benchmark::State& state_;
  std::vector<double> samples_;
};

void storeFlush(benchmark::State& state, plat::FileStoreOptions options) {
  eng::setLogSink([](std::string_view) {});
  Scratch dir;
  Record record;
  {
    plat::FileStore store(dir / "prefs.dat", options);
    store.setString("id", "local-00112233aabbccdd");
    // The first save creates the file; the steady state is what a frame pays.
    store.setString("json", record.next());
    store.flush();
    Latencies lat(state);
    for (auto _ : state) {
      lat.time([&] {
        store.setString("json", record.next());
        store.flush();
      });
    }
  }
  eng::setLogSink(nullptr);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}

// What the game runs: the sync thread makes saves durable once a second.
void BM_FileStoreFlush(benchmark::State& state) { storeFlush(state, plat::FileStoreOptions{}); }
BENCHMARK(BM_FileStoreFlush)->Unit(benchmark::kMicrosecond);

// The same with no sync thread: the bare slot write.
void BM_FileStoreFlushNoSyncThread(benchmark::State& state) {
  storeFlush(state, plat::FileStoreOptions{false, std::chrono::milliseconds(0)});
}
BENCHMARK(BM_FileStoreFlushNoSyncThread)->Unit(benchmark::kMicrosecond);

void tempRename(benchmark::State& state, bool sync) {
  Scratch dir;
  Record record;
  const auto temp = dir / "prefs.json.tmp";
  const auto file = dir / "prefs.json";
  Latencies lat(state);
  for (auto _ : state) {
    std::string_view bytes = record.next();
    lat.time([&] {
      int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
          (sync && ::fsync(fd) != 0)) {
        state.SkipWithError("write failed");
      }
      if (fd >= 0) ::close(fd);
      if (::rename(temp.c_str(), file.c_str()) != 0) state.SkipWithError("rename failed");
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2048);
}

void BM_TempRename(benchmark::State& state) { tempRename(state, false); }
BENCHMARK(BM_TempRename)->Unit(benchmark::kMicrosecond);

void BM_TempRenameFsync(benchmark::State& state) { tempRename(state, true); }
BENCHMARK(BM_TempRenameFsync)->Unit(benchmark::kMicrosecond);

}  // namespace
