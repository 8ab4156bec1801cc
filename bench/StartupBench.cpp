// Start-up and record saving: SaveUserInfo end to end (record to JSON to store flush)
// beside JSON alone and a bare write-temp-and-rename of the same bytes, the five
// built-in tables, and a cold start to the first splash frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Manager.h"
#include "core/UserInfo.h"
#include "engine/Log.h"
#include "host/GameHost.h"

namespace {

// Start-up logs a line or two per run; the figures should not wait on a terminal.
const bool kQuiet = (eng::setLogSink([](std::string_view) {}), true);

std::filesystem::path benchDir(const char* name) {
  auto d = std::filesystem::temp_directory_path() / (std::string("pi-bench-") + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

userInfo sampleRecord() {
  userInfo u;
  u.Id = "local-0123456789abcdef";
  u.userName = "플레이어";
  u.gold = 123456789012345;
  u.tPlanet1 = 987654;
  u._inc = 250;
  u.Ads1TIme = 211.73334f;
  u.bossTime = 42.5f;
  u.achievements.fill(1);
  return u;
}

void BM_RecordToJson(benchmark::State& state) {
  const userInfo u = sampleRecord();
  for (auto _ : state) benchmark::DoNotOptimize(userInfoToJson(u));
}
BENCHMARK(BM_RecordToJson);

void BM_SaveUserInfo(benchmark::State& state) {
  const auto dir = benchDir("save");
  {
    HostOptions o;
    o.dataDir = dir;
    o.fakeGames = true;
    o.logFile = false;
    GameHost host(o);
    host.boot();
    Manager* m = Manager::instance.get();
    m->user = sampleRecord();
    for (auto _ : state) {
      // a timer ticking changes the record between saves, as in play
      m->user.bossTime -= 0.016f;
      m->SaveUserInfo();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveUserInfo)->Repetitions(5)->ReportAggregatesOnly(true);

// The naive save: the same JSON written to a temporary file and renamed over the old.
void BM_BareWriteRename(benchmark::State& state) {
  const auto dir = benchDir("bare");
  const std::string json = userInfoToJson(sampleRecord());
  const std::string tmp = (dir / "prefs.tmp").string(), dst = (dir / "prefs.json").string();
  for (auto _ : state) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, json.data(), json.size()) != static_cast<ssize_t>(json.size())) state.SkipWithError("write");
    ::close(fd);
    std::rename(tmp.c_str(), dst.c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BareWriteRename)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadxmlBuiltIn(benchmark::State& state) {
  const auto dir = benchDir("xml");
  {
    HostOptions o;
    o.dataDir = dir;
    o.fakeGames = true;
    o.memoryStore = true;
    o.logFile = false;
    GameHost host(o);
    host.boot();
    Manager* m = Manager::instance.get();
    for (auto _ : state) m->Loadxml();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadxmlBuiltIn)->Unit(benchmark::kMillisecond);

// From nothing to the end of the splash scene's first frame (tables loaded, sign-in asked).
void BM_StartToFirstSplashFrame(benchmark::State& state) {
  const auto dir = benchDir("start");
  for (auto _ : state) {
    HostOptions o;
    o.dataDir = dir;
    o.fakeGames = true;
    o.logFile = false;
    GameHost host(o);
    host.boot();
    host.frame(1.0f / 60.0f);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartToFirstSplashFrame)->Unit(benchmark::kMillisecond);

}  // namespace

