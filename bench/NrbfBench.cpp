// The cloud copy's cost: writing a played record in MS-NRBF and reading it back, the
// JSON form beside it for scale, and the reader's refusal of a stream cut short.
//
//   pi_bench --benchmark_filter='Nrbf|CloudJson' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "core/Nrbf.h"
#include "core/UserInfo.h"

namespace {

// A record as a long game leaves it: large counters, running timers, texts in Korean.
userInfo playedRecord() {
  userInfo u;
  u.Id = "local-0123456789abcdef";
  u.userName = "플레이어";
  u.tPlanet1 = 98765432101;
  u.gold = 9007199254740993;
  u.cTouch = 123456789;
  u.stone = 4200;
  u.skin = 77777777;
  u._inc = 812;
  u._dim = 140;
  u.bossCount = 30;
  u.Ads1TIme = 123.45f;
  u.adTime = 17.5f;
  u._stageCount = 640;
  u.Relic = 6;
  u.achievements.fill(1);
  u.NowStage = "Stage";
  return u;
}

void NrbfEncode(benchmark::State& state) {
  const userInfo u = playedRecord();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto b = userInfoToNrbf(u, kNrbfDefaultLibraryName);
    bytes = b.size();
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(NrbfEncode);

void NrbfDecode(benchmark::State& state) {
  const auto b = userInfoToNrbf(playedRecord(), kNrbfDefaultLibraryName);
  for (auto _ : state) {
    auto p = parseUserInfoNrbf(b);
    if (!p.record) state.SkipWithError("the record did not read back");
    benchmark::DoNotOptimize(p.record->gold);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(NrbfDecode);

void NrbfRefuseCut(benchmark::State& state) {
  auto b = userInfoToNrbf(playedRecord(), kNrbfDefaultLibraryName);
  b.pop_back();
  for (auto _ : state) {
    auto p = parseUserInfoNrbf(b);
    benchmark::DoNotOptimize(p.error.size());
  }
}
BENCHMARK(NrbfRefuseCut);

void CloudJsonRoundTrip(benchmark::State& state) {
  const userInfo u = playedRecord();
  for (auto _ : state) {
    auto p = parseUserInfo(userInfoToJson(u));
    benchmark::DoNotOptimize(p.record->gold);
  }
}
BENCHMARK(CloudJsonRoundTrip);

}  // namespace
