// One frame of the boss dungeon, headless: all 50 projectiles in flight while the
// boss's death chain runs (bursts shown one after another, the repeating death
// shake, the fight over so the projectiles fly through), and for comparison a frame
// of the fight itself with every projectile striking the boss (numbers, sparks,
// shake and the boss dungeon's timer step saving the record).
//
//   build/pi_bench --benchmark_filter=Boss --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/FrameTimes.h"
#include "bench/SceneAtLoad.h"
#include "boss/CsBoss.h"
#include "boss/CsBossManager.h"

namespace {

class BossRoom {
 public:
  explicit BossRoom(bool dying) : scene_("boss", "Boss", record()) {
    c_ = scene_.find<CsBossManager>();
    boss_ = c_->csBoss.get();
    boss_->planetHP = boss_->defaultHP = 1'000'000'000'000'000;
    if (dying) {
      // the fight is over and the chain runs, but the sink never comes to end it
      c_->playing = false;
      boss_->effectform->setActive(true);
      boss_->ShakeEnd();
    }
    dying_ = dying;
  }

  // Sends off every free projectile, then runs one frame.
  void frame() {
    while (!c_->bullets.empty()) {
      const size_t before = c_->bullets.size();
      c_->attack();
      if (c_->bullets.size() == before) break;
    }
    if (!dying_) {
      c_->BossTime = 30;
      Manager::instance->user.adTime = 60;
    }
    scene_.frame();
  }
  [[nodiscard]] size_t inFlight() const { return 50 - c_->bullets.size(); }
  [[nodiscard]] int sequences() const { return boss_->runningCoroutines(); }
  [[nodiscard]] int64_t lost() const { return boss_->defaultHP - boss_->planetHP; }

 private:
  static userInfo record() {
    userInfo u;
    u.tutorial = 4;
    u._inc = 300;
    u._pro = 300;
    u.putAura = 5;
    u.bossCount = 7;
    u.adTime = 60;
    return u;
  }

  SceneAtLoad scene_;
  CsBossManager* c_ = nullptr;
  CsBoss* boss_ = nullptr;
  bool dying_ = false;
};

void runBoss(benchmark::State& state, bool dying) {
  BossRoom room(dying);
  for (int i = 0; i < 90; ++i) room.frame();  // warm: the pools and the chain are in use
  FrameTimes times(8192);
  size_t flying = 0;
  for (auto _ : state) {
    times.time([&] { room.frame(); });
    flying = std::max(flying, room.inFlight());
  }
  times.report(state);
  state.counters["in_flight_max"] = static_cast<double>(flying);
  state.counters["boss_sequences"] = static_cast<double>(room.sequences());
}

void BM_BossFrameDeathChain50Shots(benchmark::State& state) { runBoss(state, true); }
BENCHMARK(BM_BossFrameDeathChain50Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BossFrameFight50Shots(benchmark::State& state) { runBoss(state, false); }
BENCHMARK(BM_BossFrameFight50Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
