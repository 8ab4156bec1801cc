// What a player sees of buttons and panels, drawn by the game's own software renderer
// at 1280 x 720: a button that cannot be used looks it (the shut planet dungeon, the
// shift after the last dimension) as a button that is not interactable does, while it
// still answers a press; the dimension panel's coin stands beside its price at every
// length and never touches the end message; the wardrobe's worn card says in its gold
// band that it is the worn one.
#include <gtest/gtest.h>

#include <string>

#include "collection/CsAvataManager.h"
#include "tests/support/GameFixture.h"

namespace {

class WornBandTest : public GameFixture {
 protected:
  // The entries of a list whose gold band reads "착용중", and the words it reads.
  std::vector<int> bandsShown(const std::string& list, int entries) {
    std::vector<int> shown;
    for (int i = 0; i < entries; ++i)
      if (active(list + "[" + std::to_string(i) + "]/header")) shown.push_back(i);
    return shown;
  }
};

TEST_F(WornBandTest, OnlyTheWornCardSaysItIsWorn) {
  struct Case {
    int32_t avatar, bullet;
  };
  for (const Case c : {Case{0, 0}, Case{3, 2}, Case{5, 5}}) {
    SCOPED_TRACE("avatar " + std::to_string(c.avatar) + ", projectile " + std::to_string(c.bullet));
    TearDown();
    SetUp();
    enterScene("Avata", [&c](userInfo& u) {
      u.bossCount = 5;
      u.wearAvater = c.avatar;
      u.wearBullet = c.bullet;
    });
    frames(1);
    EXPECT_EQ(bandsShown("csAvataItems", 8), std::vector<int>{c.avatar});
    EXPECT_EQ(text("csAvataItems[" + std::to_string(c.avatar) + "]/header"), "착용중");
    button("buttons[1]")->click();
    frames(1);
    EXPECT_EQ(bandsShown("csBulletItems", 8), std::vector<int>{c.bullet});
    EXPECT_EQ(text("csBulletItems[" + std::to_string(c.bullet) + "]/header"), "착용중");
  }
}

TEST_F(WornBandTest, TheBandFollowsAChoice) {
  enterScene("Avata", [](userInfo& u) {
    u.bossCount = 5;
    u.wearAvater = 3;
  });
  frames(1);
  find("csAvataItems[1]")->getComponent<CsAvataItem>()->Selected();
  frames(1);
  EXPECT_EQ(rec().wearAvater, 1);
  EXPECT_EQ(bandsShown("csAvataItems", 8), std::vector<int>{1});
}

}  // namespace

#ifdef PI_HAVE_SDL
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Manager.h"
#include "field/CsGameManager.h"
#include "tests/support/SoftwareFrame.h"

namespace {

constexpr int kW = testsupport::SoftwareFrame::kW, kH = testsupport::SoftwareFrame::kH;

// Columns (and rows) of the screen where something is drawn.
struct Ink {
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  [[nodiscard]] bool empty() const { return x1 < x0; }
  void add(int x, int y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

bool overlap(const Ink& a, const Ink& b) {
  return !a.empty() && !b.empty() && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

class DrawnLooksTest : public GameFixture {
 protected:
  void render() { frame_.render(world()); }
  // The screen pixels of an object's rectangle.
  Ink boxOf(const std::string& path) {
    eng::GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    Ink k;
    if (!o) return k;
    const eng::RectTransform::Box b = o->getComponent<eng::RectTransform>()->canvasBox();
    const front::Viewport vp = front::letterbox(kW, kH);
    const eng::Vec2 a = vp.toPixels({b.x0, b.y1}), c = vp.toPixels({b.x1, b.y0});
    k.add(std::max(0, static_cast<int>(a.x)), std::max(0, static_cast<int>(a.y)));
    k.add(std::min(kW - 1, static_cast<int>(c.x) - 1), std::min(kH - 1, static_cast<int>(c.y) - 1));
    return k;
  }
  // How colourful the object's rectangle is drawn: the mean spread of a pixel's three
  // channels, 0 for grey.
  double chroma(const std::string& path) {
    render();
    const Ink b = boxOf(path);
    double sum = 0;
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
      for (int x = b.x0; x <= b.x1; ++x) {
        const uint32_t p = px_[static_cast<size_t>(y) * kW + x];
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, bl = p & 255;
        sum += std::max({r, g, bl}) - std::min({r, g, bl});
        ++n;
      }
    return n ? sum / n : 0;
  }
  // Where the object (and what hangs from it) is drawn: the pixels that change when
  // it is hidden.
  Ink inkOf(const std::string& path) {
    eng::GameObject* o = find(path);
    EXPECT_NE(o, nullptr) << path;
    Ink k;
    if (!o || !o->activeInHierarchy()) return k;
    render();
    const std::vector<uint32_t> shown = px_;
    o->setActive(false);
    render();
    o->setActive(true);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t i = static_cast<size_t>(y) * kW + x;
        if (px_[i] != shown[i]) k.add(x, y);
      }
    return k;
  }

  testsupport::SoftwareFrame frame_;
  const std::vector<uint32_t>& px_ = frame_.pixels();
};

// A button drawn as shut is drawn exactly as one that is not interactable, and a
// press still reaches it.
TEST_F(DrawnLooksTest, AButtonThatLooksDisabledIsDrawnAsOneNotInteractable) {
  eng::World& w = world();
  eng::GameObject* c = w.createObject("looksCanvas");
  c->addComponent<eng::Canvas>()->sortingOrder = 50;
  c->addComponent<eng::RectTransform>()->size = {1280, 720};
  eng::GameObject* o = w.createObject("looksButton", c);
  o->addComponent<eng::RectTransform>()->size = {200, 80};
  o->addComponent<eng::Image>()->color = {0.2f, 0.8f, 0.3f, 1};
  auto* b = o->addComponent<eng::Button>();
  int clicks = 0;
  b->onClick.fn = [&clicks] { ++clicks; };
  const auto drawn = [&] {
    render();
    const Ink k = boxOf("looksButton");
    std::vector<uint32_t> v;
    for (int y = k.y0; y <= k.y1; ++y)
      for (int x = k.x0; x <= k.x1; ++x) v.push_back(px_[static_cast<size_t>(y) * kW + x]);
    return v;
  };
  const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  };
  const std::vector<uint32_t> live = drawn();
  b->interactable = false;
  const std::vector<uint32_t> off = drawn();
  EXPECT_GT(differing(live, off), live.size() / 2);
  b->interactable = true;
  b->looksDisabled = true;
  EXPECT_EQ(differing(drawn(), off), 0u) << "pixels of the shut button drawn otherwise than a disabled one's";
  b->click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(DrawnLooksTest, ThePlanetDungeonLooksShutUntilEveryBossIsBeaten) {
  struct Case {
    int32_t bosses;
    bool shut;
  };
  double open = -1;
  std::vector<std::pair<int32_t, double>> shut;
  for (const Case c : {Case{30, false}, Case{0, true}, Case{29, true}}) {
    SCOPED_TRACE(std::to_string(c.bosses) + " bosses");
    TearDown();
    SetUp();
    enterScene("Game", [&c](userInfo& u) {
      u.tutorial = 4;
      u.bossCount = c.bosses;
    });
    frames(10);
    EXPECT_EQ(active("dButton/lock"), c.shut);
    const double k = chroma("dButton");
    if (c.shut)
      shut.emplace_back(c.bosses, k);
    else
      open = k;
    // shut or open, a press answers: the panel that tells how it opens, or the way in
    button("dButton")->click();
    frames(1);
    EXPECT_EQ(active("PlanetPanel"), c.shut);
  }
  ASSERT_GT(open, 0);
  for (const auto& [bosses, k] : shut) EXPECT_LT(k, open * 0.6) << bosses << " bosses: drawn as colourful as open";
}

// The worn card's band is read at a glance: dark letters on the gold, at least 4.5 : 1
// against what is drawn behind them.
TEST_F(DrawnLooksTest, TheWornBandCanBeRead) {
  if (!testsupport::SoftwareFrame::fontsAvailable()) GTEST_SKIP() << "no font with Korean glyphs on this machine";
  enterScene("Avata", [](userInfo& u) {
    u.bossCount = 2;
    u.wearAvater = 2;
  });
  frames(2);
  const Ink words = inkOf("csAvataItems[2]/header");
  ASSERT_FALSE(words.empty());
  eng::GameObject* band = find("csAvataItems[2]/header");
  band->setActive(false);
  render();
  band->setActive(true);
  const auto lum = [](uint32_t p) { return testsupport::luminance(p); };
  std::vector<double> behind;
  for (int y = words.y0; y <= words.y1; ++y)
    for (int x = words.x0; x <= words.x1; ++x) behind.push_back(lum(px_[static_cast<size_t>(y) * kW + x]));
  std::nth_element(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(behind.size() / 2), behind.end());
  const eng::Color ink = band->getComponent<eng::Text>()->color;
  const double letters = lum(0xff000000u | static_cast<uint32_t>(std::lround(ink.r * 255)) << 16 |
                             static_cast<uint32_t>(std::lround(ink.g * 255)) << 8 |
                             static_cast<uint32_t>(std::lround(ink.b * 255)));
  const double back = behind[behind.size() / 2];
  EXPECT_GE(testsupport::contrast(letters, back), 4.5);
}

class DimensionPanelLooksTest : public DrawnLooksTest {
 protected:
  void openPanel(int64_t dim, int64_t gold) {
    enterScene("Game", [&](userInfo& u) {
      u.tutorial = 4;
      u._dim = dim;
      u.gold = gold;
    });
    frames(2);
    button("dimensionButton")->click();
    frames(10);
  }
};

TEST_F(DimensionPanelLooksTest, TheCoinStandsBesideThePriceAtEveryLength) {
  if (!testsupport::SoftwareFrame::fontsAvailable()) GTEST_SKIP() << "no font with Korean glyphs on this machine";
  struct Case {
    int64_t dim;
    const char* price;
  };
  const Case cases[] = {{0, "8,660골드 소모"}, {100, "1,190,000,000골드 소모"}, {119, "2,660,000,000골드 소모"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    TearDown();
    SetUp();
    openPanel(c.dim, 0);
    ASSERT_EQ(text("_dimText"), c.price);
    const Ink coin = inkOf("dimentinPanel/price/icon");
    const Ink price = inkOf("_dimText");
    ASSERT_FALSE(coin.empty());
    ASSERT_FALSE(price.empty());
    // left of the price, a few pixels from its first letter, on its line
    EXPECT_LT(coin.x1, price.x0);
    EXPECT_LE(price.x0 - coin.x1, 16);
    EXPECT_LT(std::abs((coin.y0 + coin.y1) - (price.y0 + price.y1)) / 2, 8);
    // and the two together in the middle of the panel
    const Ink panel = boxOf("dimentinPanel/box");
    EXPECT_LE(std::abs((coin.x0 + price.x1) - (panel.x0 + panel.x1)) / 2, 24)
        << "coin and price span " << coin.x0 << ".." << price.x1 << " in a panel of " << panel.x0 << ".." << panel.x1;
  }
}

TEST_F(DimensionPanelLooksTest, AfterTheLastShiftTheEndMessageStandsClearAndTheButtonLooksDone) {
  if (!testsupport::SoftwareFrame::fontsAvailable()) GTEST_SKIP() << "no font with Korean glyphs on this machine";
  openPanel(119, 3'000'000'000);
  const double canShift = chroma("_dim");
  button("_dim")->click();
  frames(2);
  ASSERT_EQ(rec()._dim, 120);
  button("dimensionButton")->click();
  frames(10);
  ASSERT_EQ(text("_dimText"), "더 이상 차원이동 할 수 없습니다.");
  EXPECT_FALSE(overlap(inkOf("dimentinPanel/price/icon"), inkOf("_dimText")));
  // the button keeps the state it had, and shows there is nothing left to buy
  EXPECT_TRUE(button("_dim")->interactable);
  EXPECT_LT(chroma("_dim"), canShift * 0.6);
  button("_dim")->click();
  frames(1);
  EXPECT_EQ(text("_dimText"), "더 이상 차원이동 할 수 없습니다.");
  EXPECT_EQ(rec()._dim, 120);
}

}  // namespace
#endif
