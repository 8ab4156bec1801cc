// Scenes and panels are whole from their first frame on the screen: the game is
// played through the window (SDL's offscreen video driver, no display needed) on
// both renderers, through the host's frame loop, and every frame the window
// presents while a scene or a panel is entered is checked against what the same
// scene shows a second later. A picture or a text of that later frame that an
// earlier presented frame left out (still being painted, not yet laid out) is what
// a player saw as black or as an empty label. Things that come and go (a damage
// number, a shot) and are gone a second later do not count.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "combat/CsPanelController.h"
#include "field/CsGameManager.h"
#include "host/FrontEnd.h"
#include "sdl/Window.h"
#include "stage/CsStageManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/KeepGlLoaded.h"
#include "tests/support/ScopedEnv.h"

namespace front {
// a renderer by its name in test listings, never its bytes
void PrintTo(RendererChoice r, std::ostream* os) {
  *os << (r == RendererChoice::Software ? "software" : r == RendererChoice::Gl ? "OpenGL" : "auto");
}
}  // namespace front

namespace {

using Drawn = front::Painter::Drawn;

// A frame the window presented: what its draw left out.
struct Shown {
  int frame = 0;  // frames since the entry began
  std::vector<Drawn> leftOut;
};

class SceneEntryFrames : public GameFixture, public ::testing::WithParamInterface<front::RendererChoice> {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    testsupport::keepGlLoaded();
    testsupport::DriverAllocations driver;
    front::WindowOptions o;
    o.renderer = GetParam();
    o.audio = false;
    o.vsync = false;
    // long enough that a loaded machine still finishes painting inside it: a frame
    // shown before then lacks nothing, or the window is at fault
    o.holdLimit = std::chrono::minutes(5);
    std::string error;
    window = front::Window::open(o, &error, &world());
    ASSERT_NE(window, nullptr) << error;
    ASSERT_EQ(window->software(), GetParam() == front::RendererChoice::Software)
        << "the accelerated path cannot be drawn here (" << window->rendererName()
        << "); install the Debian package libgl1-mesa-dri";
    window->painter().setDrawnLog(&drawn_);
    // the splash, as the game launches
    entered("the splash", [] {});
  }
  void TearDown() override {
    {
      testsupport::DriverAllocations driver;
      window.reset();
    }
    GameFixture::TearDown();
  }

  // One frame of the game as a player gets it: input, the game's frame, the picture.
  void frame() {
    testsupport::DriverAllocations driver;
    ASSERT_TRUE(host::step(*host, *window, kFrame));
  }

  // Runs `act` (a scene to load, a panel to open), then frames for a second of game
  // time and on until the window shows a whole frame; every frame presented on the
  // way must show what that last one shows.
  void entered(const std::string& what, const std::function<void()>& act) {
    SCOPED_TRACE(what);
    act();
    std::vector<Shown> shown;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::vector<Drawn> reference;
    for (int n = 1;; ++n) {
      const uint64_t before = window->framesShown();
      frame();
      if (HasFatalFailure()) return;
      if (window->framesShown() == before) continue;
      std::vector<Drawn> left;
      for (const Drawn& d : drawn_)
        if (!d.shown) left.push_back(d);
      if (n >= 60 && left.empty()) {
        reference = drawn_;
        break;
      }
      shown.push_back({n, std::move(left)});
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << what << ": no whole frame was shown";
    }
    std::set<std::pair<const eng::GameObject*, bool>> later;
    for (const Drawn& d : reference) later.insert({d.object, d.text});
    for (const Shown& s : shown) {
      std::ostringstream lacks;
      int count = 0;
      for (const Drawn& d : s.leftOut)
        if (later.count({d.object, d.text})) {
          if (count++ < 6) lacks << " " << (d.text ? "the text of " : "the picture of ") << d.object->name;
        }
      EXPECT_EQ(count, 0) << what << ": frame " << s.frame << " on the screen lacks " << count
                          << " pictures or texts shown a second later:" << lacks.str();
    }
  }

  void enter(const std::string& scene, const std::function<void(userInfo&)>& prepare) {
    entered("entering " + scene, [&] {
      userInfo u;
      u.tutorial = 4;
      prepare(u);
      manager().user = u;
      // as the game's buttons do: the old scene (its loading card) stays until the new
      // one is activated
      world().loadSceneAsync(scene);
    });
    ASSERT_EQ(world().sceneName(), scene);
  }
  void enterField() {
    enter("Game", [](userInfo& u) {
      u._inc = 300;
      u.bossCount = 30;
      u._Planet = 1;
    });
  }
  void openPanel(const std::string& name) {
    auto* c = world().findComponent<CsPanelController>();
    ASSERT_NE(c, nullptr);
    eng::GameObject* panel = find(name);
    ASSERT_NE(panel, nullptr) << name;
    entered("opening " + name, [&] { c->openPanel(panel); });
    while (!c->onPanel.empty()) c->closePanel();
    for (int i = 0; i < 30; ++i) frame();
  }
  // A panel the scene shows by itself (a win, a loss).
  void showPanel(const std::string& name) {
    eng::GameObject* panel = find(name);
    ASSERT_NE(panel, nullptr) << name;
    entered("showing " + name, [&] { panel->setActive(true); });
    panel->setActive(false);
    for (int i = 0; i < 10; ++i) frame();
  }

  std::unique_ptr<front::Window> window;

 private:
  testsupport::ScopedEnv driver_{"SDL_VIDEODRIVER", "offscreen"};
  std::vector<Drawn> drawn_;
};

TEST_P(SceneEntryFrames, TheFieldAndItsPanels) {
  enterField();
  auto* g = world().findComponent<CsGameManager>();
  ASSERT_NE(g, nullptr);
  entered("opening the upgrades", [&] { g->reinforceOpen(); });
  while (!world().findComponent<CsPanelController>()->onPanel.empty())
    world().findComponent<CsPanelController>()->closePanel();
  entered("opening the auras", [&] { g->AuraOpen(); });
  while (!world().findComponent<CsPanelController>()->onPanel.empty())
    world().findComponent<CsPanelController>()->closePanel();
  for (const char* panel : {"achievementPanel", "dimentinPanel", "PlanetPanel", "settingPanel", "storyPanel",
                            "leaderboardPanel", "exitPanel"})
    openPanel(panel);
}

TEST_P(SceneEntryFrames, TheBossDungeonAndItsEndings) {
  enterField();
  enter("Boss", [](userInfo& u) { u.bossCount = 7; });
  for (const char* panel : {"CelarPanel", "failPanel", "allClearPanel"}) showPanel(panel);
  enterField();
}

TEST_P(SceneEntryFrames, ThePlanetDungeonAndItsPanels) {
  enterField();
  enter("Stage", [](userInfo& u) {
    u.bossCount = 30;
    u._Planet = 1;
    u._pat1 = 300;
  });
  auto* st = world().findComponent<CsStageManager>();
  ASSERT_NE(st, nullptr);
  entered("opening the pets", [&] { st->PatOpen(); });
  while (!world().findComponent<CsPanelController>()->onPanel.empty())
    world().findComponent<CsPanelController>()->closePanel();
  for (const char* panel : {"relicPanel", "settingPanel", "storyPanel"}) openPanel(panel);
}

TEST_P(SceneEntryFrames, TheWardrobe) {
  enterField();
  enter("Avata", [](userInfo&) {});
  enterField();
}

INSTANTIATE_TEST_SUITE_P(Renderers, SceneEntryFrames,
                         ::testing::Values(front::RendererChoice::Software, front::RendererChoice::Gl),
                         [](const auto& info) {
                           return info.param == front::RendererChoice::Software ? std::string("Software")
                                                                                : std::string("OpenGl");
                         });

}  // namespace
#endif
