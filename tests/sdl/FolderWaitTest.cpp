// The window's waiting screen while another game holds the data folder, in SDL's
// offscreen video driver: what it says and that its words reach the window's pixels,
// that the wait ends as soon as the folder is free, and that closing the window ends
// it at once.
#ifdef PI_HAVE_SDL
#include "sdl/FolderWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Ui.h"
#include "tests/support/ScopedEnv.h"

namespace {

class FolderWaitTest : public ::testing::Test {
 protected:
  testsupport::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
  eng::LogCapture log;
  std::unique_ptr<front::Window> window;

  void SetUp() override {
    front::WindowOptions o;
    o.renderer = front::RendererChoice::Software;
    o.audio = false;
    o.vsync = false;
    std::string error;
    window = front::Window::open(o, &error);
    ASSERT_NE(window, nullptr) << error;
  }

  static std::string text(front::FolderWaitScreen& screen, const char* name) {
    eng::GameObject* o = screen.world().find(name, true);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Lit pixels of the shown frame within the canvas band around height y (canvas
  // points, y up): where a line of the screen's words lands.
  int litAround(float y, float halfHeight) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = window->readFrame(width, height);
    if (rgb.empty()) return -1;
    const front::Viewport vp = window->viewport();
    const int top = static_cast<int>(vp.toPixels({0, y + halfHeight}).y);
    const int bottom = static_cast<int>(vp.toPixels({0, y - halfHeight}).y);
    int lit = 0;
    for (int py = std::max(0, top); py < std::min(height, bottom); ++py)
      for (int px = 0; px < width; ++px) {
        const uint8_t* q = &rgb[(static_cast<size_t>(py) * width + px) * 3];
        if (q[0] + q[1] + q[2] > 200) ++lit;
      }
    return lit;
  }
};

TEST_F(FolderWaitTest, TheScreenSaysAnotherGameRunsNamesTheFolderAndShowsItsWords) {
  const std::string folder = "/home/플레이어/.local/share/planet-idle";
  front::FolderWaitScreen screen(folder);
  EXPECT_EQ(text(screen, "folderWaitTitle"), "다른 창에서 게임이 실행 중입니다");
  EXPECT_EQ(text(screen, "folderWaitPath"), folder);
  EXPECT_NE(text(screen, "folderWaitNext").find("닫으면"), std::string::npos) << "it says the game starts then";
  // what the player sees while the wait goes on: each line drawn, the rest dark
  std::vector<int> lit;
  int looks = 0;
  EXPECT_TRUE(front::waitInWindow(*window, screen, [&] {
    if (++looks < 2) return false;
    for (float y : {120.0f, 30.0f, -30.0f, -120.0f}) lit.push_back(litAround(y, 20));
    lit.push_back(litAround(280, 40));
    return true;
  }, std::chrono::milliseconds(0)));
  ASSERT_EQ(lit.size(), 5u);
  for (size_t i = 0; i < 4; ++i) EXPECT_GT(lit[i], 100) << "line " << i << " is not on screen";
  EXPECT_EQ(lit[4], 0) << "above the words the screen is dark";
}

TEST_F(FolderWaitTest, AFolderNameThatIsNotUtf8IsShownEscaped) {
  front::FolderWaitScreen screen(std::string("/data/bad\xff") + "name");
  EXPECT_EQ(text(screen, "folderWaitPath"), "/data/bad\\xFFname");
}

TEST_F(FolderWaitTest, TheWaitLooksUntilTheFolderIsFreeAndEndsAtOnceWhenTheWindowCloses) {
  struct Case {
    const char* what;
    int freeAtLook;   // the look that finds the folder free (0: never)
    int closeAtLook;  // the look after which the player closes the window (0: never)
    bool started;
    int looks;
  };
  const Case cases[] = {
      {"free at the first look", 1, 0, true, 1},
      {"free at the fifth look", 5, 0, true, 5},
      {"closed while waiting", 0, 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    front::FolderWaitScreen screen("/tmp/folder");
    int looks = 0;
    const bool started = front::waitInWindow(*window, screen, [&] {
      ++looks;
      if (looks == c.closeAtLook) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      }
      // (a wait that missed the close ends here, and fails below)
      return looks == c.freeAtLook || looks >= 20;
    }, std::chrono::milliseconds(0));
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(looks, c.looks) << "the folder was looked at after the window closed, or too few times";
  }
}

}  // namespace
#endif
