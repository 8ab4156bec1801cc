// The mouse and the window: window events become the engine's pointer, scroll, back
// and pause, through the letterbox of any window size.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include "engine/Ui.h"
#include "engine/World.h"
#include "sdl/Input.h"
#include "sdl/Letterbox.h"

namespace {

// A world with one button in the middle of the canvas and a record of what it got.
class InputRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = world.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    canvas->addComponent<eng::RectTransform>()->size = {1280, 720};
    auto* b = world.createObject("button", canvas);
    b->addComponent<eng::RectTransform>()->size = {100, 60};
    b->addComponent<eng::Image>();
    button = b->addComponent<eng::Button>();
    button->onClick.fn = [this] { ++clicks; };
    router.setSizes(1000, 800, 1000, 800);
  }
  static SDL_Event mouse(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = which;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  eng::World world;
  eng::GameObject* canvas = nullptr;
  eng::Button* button = nullptr;
  front::InputRouter router;
  int clicks = 0;
};

TEST_F(InputRouterTest, LeftButtonPressesAndClicksWhatIsUnderItInALetterboxedWindow) {
  // the window centre is the canvas centre whatever the bars
  EXPECT_TRUE(router.handle(mouse(SDL_MOUSEBUTTONDOWN, 500, 400), world));
  EXPECT_TRUE(button->pressed());
  EXPECT_TRUE(router.handle(mouse(SDL_MOUSEBUTTONUP, 502, 401), world));
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(clicks, 1);
  // the right button is not a touch
  router.handle(mouse(SDL_MOUSEBUTTONDOWN, 500, 400, SDL_BUTTON_RIGHT), world);
  EXPECT_FALSE(button->pressed());
  // a press beside the button, in canvas units 100 to the right: nothing
  router.handle(mouse(SDL_MOUSEBUTTONDOWN, 500 + 78, 400), world);
  EXPECT_FALSE(button->pressed());
  router.handle(mouse(SDL_MOUSEBUTTONUP, 500 + 78, 400), world);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputRouterTest, HighDensityOutputScalesMousePoints) {
  // 640 x 360 points drawn on 1280 x 720 pixels
  router.setSizes(640, 360, 1280, 720);
  const eng::Vec2 c = router.canvasPoint(320, 180);
  EXPECT_NEAR(c.x, 0.0f, 2.0f);
  EXPECT_NEAR(c.y, 0.0f, 2.0f);
  const eng::Vec2 tl = router.canvasPoint(0, 0);
  EXPECT_NEAR(tl.x, -640.0f, 2.0f);
  EXPECT_NEAR(tl.y, 360.0f, 2.0f);
}

TEST_F(InputRouterTest, LosingFocusLetsGoOfAHeldPressWithoutAClick) {
  router.handle(mouse(SDL_MOUSEBUTTONDOWN, 500, 400), world);
  ASSERT_TRUE(button->pressed());
  router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), world);
  EXPECT_FALSE(button->pressed());
  EXPECT_FALSE(router.pointerDown());
  // let go, not clicked; and the late release changes nothing more
  router.handle(mouse(SDL_MOUSEBUTTONUP, 500, 400), world);
  EXPECT_EQ(clicks, 0);
}

TEST_F(InputRouterTest, EscapeIsTheBackKeyOncePerPress) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.repeat = 1;
  router.handle(e, world);
  EXPECT_FALSE(world.backKeyDown());  // auto-repeat is not a new press
  e.key.repeat = 0;
  router.handle(e, world);
  EXPECT_TRUE(world.backKeyDown());
}

TEST_F(InputRouterTest, MinimiseAndRestorePauseAndResumeOnce) {
  struct PauseLog : eng::Component {
    std::vector<bool> calls;
    void onApplicationPause(bool p) override { calls.push_back(p); }
  };
  auto* log = world.createObject("log")->addComponent<PauseLog>();
  router.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED), world);
  router.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED), world);
  EXPECT_TRUE(world.paused());
  EXPECT_TRUE(router.minimized());
  router.handle(windowEvent(SDL_WINDOWEVENT_RESTORED), world);
  router.handle(windowEvent(SDL_WINDOWEVENT_RESTORED), world);
  EXPECT_FALSE(world.paused());
  EXPECT_EQ(log->calls, (std::vector<bool>{true, false}));
}

TEST_F(InputRouterTest, QuitAndCloseEndTheRun) {
  SDL_Event q{};
  q.type = SDL_QUIT;
  EXPECT_FALSE(router.handle(q, world));
  EXPECT_FALSE(router.handle(windowEvent(SDL_WINDOWEVENT_CLOSE), world));
  EXPECT_TRUE(router.handle(windowEvent(SDL_WINDOWEVENT_EXPOSED), world));
}

TEST_F(InputRouterTest, WheelScrollsTheViewUnderTheMouse) {
  auto* view = world.createObject("view", canvas);
  view->localPosition = {-400, 0, 0};
  auto* rt = view->addComponent<eng::RectTransform>();
  rt->size = {200, 200};
  view->addComponent<eng::Image>();
  auto* sr = view->addComponent<eng::ScrollRect>();
  auto* content = world.createObject("content", view);
  content->localPosition = {0, 100, 0};
  sr->content = content;
  sr->contentHeight = 1000;
  // the view's centre: canvas (-400, 0) is window (500 - 400 * 1000 / 1280, 400)
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = -1;  // wheel down: show what is below, the content moves up
  e.wheel.y = -1;
  e.wheel.mouseX = 500 - 312;
  e.wheel.mouseY = 400;
  router.handle(mouse(SDL_MOUSEMOTION, 500 - 312, 400), world);
  router.handle(e, world);
  EXPECT_FLOAT_EQ(content->localPosition.y, 100 + front::InputRouter::kWheelStep);
}

}  // namespace
#endif
