// Small letters on the light badges and banners can be read: drawn by the game's own
// software renderer at 1280 x 720, each text's colour stands at least 4.5 : 1 (the
// usual bar for small text) against what is drawn behind it, and dark letters carry no
// dark outline that would muddy their strokes.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "stage/CsStageManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SoftwareFrame.h"

namespace {

using testsupport::contrast;
using testsupport::luminance;
constexpr int kW = testsupport::SoftwareFrame::kW, kH = testsupport::SoftwareFrame::kH;

class TextContrastTest : public GameFixture {
 protected:
  // The luminance drawn behind the text (rendered with the text hidden): the median of
  // the pixels of its box.
  double behind(eng::Text& t) {
    const float alpha = t.color.a;
    t.color.a = 0;
    frame_.render(world());
    t.color.a = alpha;
    const eng::RectTransform::Box box = t.gameObject()->getComponent<eng::RectTransform>()->canvasBox();
    const front::Viewport vp = front::letterbox(kW, kH);
    const eng::Vec2 a = vp.toPixels({box.x0, box.y1}), b = vp.toPixels({box.x1, box.y0});
    std::vector<double> l;
    for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(kH, static_cast<int>(b.y)); ++y)
      for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(kW, static_cast<int>(b.x)); ++x) {
        l.push_back(luminance(frame_.at(x, y)));
      }
    if (l.empty()) return -1;
    std::nth_element(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(l.size() / 2), l.end());
    return l[l.size() / 2];
  }
  void expectReadable(const std::string& path) {
    eng::GameObject* o = world().find(path);
    ASSERT_NE(o, nullptr) << path;
    eng::Text* t = o->getComponent<eng::Text>();
    ASSERT_NE(t, nullptr) << path;
    const double back = behind(*t);
    ASSERT_GE(back, 0) << path << " is off the screen";
    const double ink = luminance(t->color.r, t->color.g, t->color.b);
    EXPECT_GE(contrast(ink, back), 4.5) << path << " (" << t->text << "): ink " << ink << " on " << back;
    if (ink < back) {
      EXPECT_FALSE(t->outline) << path << ": dark letters with a dark outline";
    }
  }

  testsupport::SoftwareFrame frame_;
};

TEST_F(TextContrastTest, TheFieldsAchievementBadgesCanBeRead) {
  enterScene("Game", [](userInfo& u) { u.tutorial = 4; });
  world().find("achievementButton")->getComponent<eng::Button>()->click();
  frames(30);
  // the first achievement is in progress, so its badge says so
  expectReadable("items[0]/looks[0]/caption");
}

TEST_F(TextContrastTest, TheFieldsDimensionLineCanBeRead) {
  enterScene("Game", [](userInfo& u) { u.tutorial = 4; });
  frames(10);
  expectReadable("dimensionButton/dimText");
}

TEST_F(TextContrastTest, TheStagesBannerAndPetCardsCanBeRead) {
  enterScene("Stage", [](userInfo& u) {
    u.tutorial = 4;
    u.bossCount = 30;
    u._Planet = 1;
  });
  frames(10);
  expectReadable("stageBanner/caption");
  world().findComponent<CsStageManager>()->PatOpen();
  frames(30);
  for (const char* card : {"card0", "card1", "card2"}) expectReadable(std::string("PatPanel/") + card + "/name");
}

}  // namespace
#endif
