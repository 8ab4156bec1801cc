// Painting a scene's pictures from their descriptions, on one thread: what entering
// each scene costs before its first frame can show every sprite, and the share of
// its largest picture.
//
//   build/pi_bench --benchmark_filter=PaintScene
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/SceneAtLoad.h"
#include "engine/Animation.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "sdl/Raster.h"

namespace {

// Every picture the scene's objects hold, once per key.
std::vector<eng::Sprite> scenePictures(const eng::World& world) {
  std::vector<eng::Sprite> out;
  std::unordered_set<std::string> seen;
  auto want = [&](const eng::Sprite& s) {
    // A null sprite is skipped, and insert reports true only the first time a key is seen, so a
    // picture shared by ten objects is kept once. Sprites with an empty key would all look alike,
    // so each is told apart by its address written as a number.
    if (s && seen.insert(s->key.empty() ? std::to_string(reinterpret_cast<uintptr_t>(s.get())) : s->key).second)
      out.push_back(s);
  };
  for (const eng::GameObject* o : world.objects()) {
    if (auto* sr = o->getComponent<eng::SpriteRenderer>()) want(sr->sprite);
    if (auto* img = o->getComponent<eng::Image>()) want(img->sprite);
    if (auto* an = o->getComponent<eng::Animator>())
      for (const auto& clip : an->clips)
        for (const auto& f : clip.frames) want(f.sprite);
  }
  return out;
}

// Loading the scene and gathering its pictures happen before the timed loop, so an iteration's
// time is one pass painting the whole set, plus the small cost of the clock reads.
void BM_PaintScenePictures(benchmark::State& state, const char* scene) {
  userInfo u;
  u.tutorial = 4;
  SceneAtLoad game(std::string("paint-") + scene, scene, u);
  const std::vector<eng::Sprite> pictures = scenePictures(game.world());
  double largest = 0;
  std::string largestKey;
  double pixels = 0;
  for (auto _ : state) {
    for (const eng::Sprite& s : pictures) {
      const auto t0 = std::chrono::steady_clock::now();
      // The result is discarded, and DoNotOptimize keeps the compiler from dropping the call with
      // it.
      benchmark::DoNotOptimize(front::paintSprite(*s));
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // The maximum runs over all passes and goes by time, not by area.
      if (ms > largest) {
        largest = ms;
        largestKey = s->key;
      }
    }
  }
  // Summed once outside the loop, so the figure is for one pass; one 1000 x 500 picture gives 0.5
  // Mpixels. The cast makes the product a double, which avoids integer overflow.
  for (const eng::Sprite& s : pictures) pixels += static_cast<double>(s->width) * s->height;
  state.counters["pictures"] = static_cast<double>(pictures.size());
  state.counters["Mpixels"] = pixels / 1e6;
  state.counters["largest_ms"] = largest;
  state.SetLabel("largest: " + largestKey);
}
BENCHMARK_CAPTURE(BM_PaintScenePictures, Splash, "Splash")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PaintScenePictures, Game, "Game")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PaintScenePictures, Boss, "Boss")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PaintScenePictures, Stage, "Stage")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PaintScenePictures, Avata, "Avata")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
