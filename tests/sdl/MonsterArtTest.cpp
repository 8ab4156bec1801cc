// The stage monsters as the window paints them: each body hangs together down its
// middle (a cap on its stem, a head on its body), with no daylight between its parts.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/Art.h"
#include "sdl/Raster.h"

namespace {

// The opaque stretches of one column of a picture, top to bottom, as [first, last] rows.
std::vector<std::pair<int, int>> opaqueRuns(const front::Pixmap& p, int x) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < p.height; ++y) {
    if (p.at(x, y)[3] < 200) continue;
    if (!runs.empty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.push_back({y, y});
  }
  return runs;
}

TEST(MonsterArt, EveryMonsterIsOnePieceDownItsMiddle) {
  for (int i = 0; i < art::kMonsters; ++i) {
    const eng::Sprite s = art::monster(i);
    const front::Pixmap p = front::paintSprite(*s);
    const auto runs = opaqueRuns(p, p.width / 2);
    ASSERT_FALSE(runs.empty()) << "monster " << i;
    std::string gaps;
    for (size_t k = 1; k < runs.size(); ++k)
      gaps += " " + std::to_string(runs[k].first - runs[k - 1].second - 1) + " px at row " +
              std::to_string(runs[k - 1].second + 1);
    EXPECT_EQ(runs.size(), 1u) << "monster " << i << " has a gap down its middle:" << gaps;
  }
}

}  // namespace
#endif
