// The framed picture pages (the tutorial, the story, the stage's opening) end at
// their frame as the window paints them: nothing of the picture shows beyond the
// frame's outer edge, not its square corners past the cut ones, not a strip along
// an edge, while everything inside the frame is whole.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenes/Art.h"
#include "sdl/Raster.h"

namespace {

struct Framed {
  std::string name;
  eng::Sprite page;
};

std::vector<Framed> framedPages() {
  std::vector<Framed> out;
  for (int i = 0; i < art::kTutorialPages; ++i) out.push_back({"tutorial " + std::to_string(i), art::tutorialPage(i)});
  for (int i = 0; i < art::kStoryPages; ++i) out.push_back({"story " + std::to_string(i), art::storyPage(i)});
  return out;
}

TEST(PageFrame, APagePictureEndsAtItsFrame) {
  // the frame's outer edge on a 960 x 540 page: 2 px inside the picture's edge, its
  // corners cut 20 px along each side of its centre line
  constexpr float kOuterInset = 2, kCut = 20, kMidInset = 6;
  for (const Framed& f : framedPages()) {
    SCOPED_TRACE(f.name);
    const front::Pixmap p = front::paintSprite(*f.page);
    ASSERT_EQ(p.width, 960);
    ASSERT_EQ(p.height, 540);
    const float hw = 480, hh = 270;
    const float cutLine = (hw - kMidInset) + (hh - kMidInset) - kCut + 4.0f * std::sqrt(2.0f);
    int outsideShown = 0, insideMissing = 0;
    std::string firstOutside;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        // the pixel's centre, from the picture's centre
        const float dx = std::fabs(static_cast<float>(x) + 0.5f - hw), dy = std::fabs(static_cast<float>(y) + 0.5f - hh);
        const float beyondEdge = std::max(dx - (hw - kOuterInset), dy - (hh - kOuterInset));
        const float beyondCut = (dx + dy - cutLine) / std::sqrt(2.0f);
        const float beyond = std::max(beyondEdge, beyondCut);
        const uint8_t a = p.at(x, y)[3];
        // a pixel or two of smoothing along the edge itself
        if (beyond > 1.0f && a > 0) {
          if (outsideShown++ == 0) firstOutside = std::to_string(x) + ", " + std::to_string(y);
        }
        if (beyond < -2.0f && a < 255) ++insideMissing;
      }
    }
    EXPECT_EQ(outsideShown, 0) << "pixels beyond the frame are shown, the first at " << firstOutside;
    EXPECT_EQ(insideMissing, 0);
  }
}

}  // namespace
#endif
