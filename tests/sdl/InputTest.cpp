// The mouse and the window: window events become the engine's pointer, scroll, back
// and pause, through the letterbox of any window size.
#ifdef PI_HAVE_SDL
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"
#include "sdl/Input.h"
#include "sdl/Keys.h"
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

// The keyboard: a canvas with the fire control and the upgrade button, each counting
// what reaches it.
class KeyboardTest : public InputRouterTest {
 protected:
  void SetUp() override {
    InputRouterTest::SetUp();
    fire = buttonAt("fireButton", {500, -250});
    fire->onDown.fn = [this] { ++fireDowns; };
    fire->onUp.fn = [this] { ++fireUps; };
    fire->onClick.fn = [this] { ++fireClicks; };
    upgrade = buttonAt("reinforceButton", {580, 200});
    upgrade->onClick.fn = [this] { ++upgrades; };
  }
  eng::Button* buttonAt(const char* name, eng::Vec2 at) {
    auto* o = world.createObject(name, canvas);
    o->localPosition = {at.x, at.y, 0};
    o->addComponent<eng::RectTransform>()->size = {80, 80};
    o->addComponent<eng::Image>();
    return o->addComponent<eng::Button>();
  }
  void key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    router.handle(e, world);
  }
  void tap(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    key(SDL_KEYDOWN, sym, mod);
    key(SDL_KEYUP, sym, mod);
  }
  eng::Button* fire = nullptr;
  eng::Button* upgrade = nullptr;
  int fireDowns = 0, fireUps = 0, fireClicks = 0, upgrades = 0;
};

TEST_F(KeyboardTest, SpaceHoldsTheFireControlWithoutATap) {
  key(SDL_KEYDOWN, SDLK_SPACE);
  key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1);  // the key's own repeats are no new press
  EXPECT_TRUE(fire->pressed());
  EXPECT_TRUE(router.fireKeyHeld());
  EXPECT_EQ(fireDowns, 1);
  key(SDL_KEYUP, SDLK_SPACE);
  EXPECT_FALSE(fire->pressed());
  EXPECT_EQ(fireUps, 1);
  EXPECT_EQ(fireClicks, 0);
  // held, then the window loses the focus: the fire stops
  key(SDL_KEYDOWN, SDLK_SPACE);
  router.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), world);
  EXPECT_FALSE(fire->pressed());
  EXPECT_EQ(fireUps, 2);
}

TEST_F(KeyboardTest, LetterKeysTapTheirButtonUnlessSomethingCoversItOrAModifierIsHeld) {
  tap(SDLK_u);
  EXPECT_EQ(upgrades, 1);
  tap(SDLK_u, KMOD_LCTRL);
  tap(SDLK_u, KMOD_LALT);
  EXPECT_EQ(upgrades, 1);
  tap(SDLK_x);  // no button
  // a dialog's dimmer over the whole canvas takes the key as it takes a finger
  auto* dim = world.createObject("dim", canvas);
  dim->addComponent<eng::RectTransform>()->size = {1280, 720};
  dim->addComponent<eng::Image>();
  tap(SDLK_u);
  key(SDL_KEYDOWN, SDLK_SPACE);
  EXPECT_EQ(upgrades, 1);
  EXPECT_FALSE(fire->pressed());
  key(SDL_KEYUP, SDLK_SPACE);
  dim->setActive(false);
  upgrade->interactable = false;
  tap(SDLK_u);
  EXPECT_EQ(upgrades, 1);
  // hidden: nothing to press
  upgrade->interactable = true;
  upgrade->gameObject()->setActive(false);
  tap(SDLK_u);
  EXPECT_EQ(upgrades, 1);
  // every key of the list names a distinct button
  std::set<std::string_view> names;
  for (const front::KeyButton& k : front::keyButtons()) EXPECT_TRUE(names.insert(k.button).second) << k.button;
}

// F1 opens the help, and so does "?" (with or without the Shift that types it); the
// same keys close it again while its close button is reachable.
TEST_F(KeyboardTest, F1AndTheQuestionMarkOpenTheHelpAndCloseIt) {
  int opened = 0, closed = 0;
  buttonAt("helpButton", {300, 320})->onClick.fn = [&] { ++opened; };
  const struct {
    SDL_Keycode key;
    Uint16 mod;
  } keys[] = {{SDLK_F1, KMOD_NONE}, {SDLK_SLASH, KMOD_LSHIFT}, {SDLK_SLASH, KMOD_NONE}, {SDLK_QUESTION, KMOD_LSHIFT}};
  for (const auto& k : keys) tap(k.key, k.mod);
  EXPECT_EQ(opened, 4);
  eng::Button* close = buttonAt("closeButton", {0, 0});
  eng::GameObject* panel = world.createObject("helpPanel", canvas);
  panel->addComponent<eng::RectTransform>()->size = {800, 500};
  close->gameObject()->setParent(panel);
  close->onClick.fn = [&] { ++closed; };
  tap(SDLK_F1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opened, 4) << "the help opened again over itself";
}

TEST_F(KeyboardTest, F11AndAltEnterAskForFullScreen) {
  EXPECT_FALSE(router.takeFullscreenRequest());
  tap(SDLK_F11);
  EXPECT_TRUE(router.takeFullscreenRequest());
  EXPECT_FALSE(router.takeFullscreenRequest());
  tap(SDLK_RETURN);
  EXPECT_FALSE(router.takeFullscreenRequest());
  tap(SDLK_RETURN, KMOD_RALT);
  EXPECT_TRUE(router.takeFullscreenRequest());
  tap(SDLK_KP_ENTER, KMOD_LALT);
  EXPECT_TRUE(router.takeFullscreenRequest());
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

// The pointer in use reaches the world, and is written down for a recording as the
// service switch a script would set: a new game hears the front end's start pointer
// once, then each change of device (SDL marks the events it makes from touches).
TEST_F(InputRouterTest, ThePointerInUseIsToldToTheWorldAndToItsRecorder) {
  const auto fromTouch = [](SDL_Event e) {
    if (e.type == SDL_MOUSEMOTION)
      e.motion.which = SDL_TOUCH_MOUSEID;
    else
      e.button.which = SDL_TOUCH_MOUSEID;
    return e;
  };
  struct Case {
    const char* name;
    std::optional<eng::Pointer> start;  // the front end's start pointer
    std::vector<SDL_Event> events;
    eng::Pointer want;
    std::vector<std::string> noted;
  };
  const Case cases[] = {
      {"a desktop window", std::nullopt, {}, eng::Pointer::Mouse, {"mouse"}},
      {"a touched page", eng::Pointer::Touch, {}, eng::Pointer::Touch, {"touch"}},
      {"a mouse moved and pressed", std::nullopt,
       {mouse(SDL_MOUSEMOTION, 10, 10), mouse(SDL_MOUSEBUTTONDOWN, 10, 10), mouse(SDL_MOUSEBUTTONUP, 10, 10)},
       eng::Pointer::Mouse, {"mouse"}},
      {"a finger on the window", std::nullopt,
       {fromTouch(mouse(SDL_MOUSEBUTTONDOWN, 10, 10)), fromTouch(mouse(SDL_MOUSEMOTION, 12, 10)),
        fromTouch(mouse(SDL_MOUSEBUTTONUP, 12, 10))},
       eng::Pointer::Touch, {"mouse", "touch"}},
      {"a finger, then the mouse again", eng::Pointer::Touch,
       {fromTouch(mouse(SDL_MOUSEBUTTONDOWN, 10, 10)), fromTouch(mouse(SDL_MOUSEBUTTONUP, 10, 10)),
        mouse(SDL_MOUSEMOTION, 30, 30)},
       eng::Pointer::Mouse, {"touch", "mouse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World w;
    std::vector<std::string> noted;
    w.setInputTap([&](const eng::InputEvent& e) {
      if (e.kind == eng::InputEvent::Kind::Service && e.name == "pointer") noted.push_back(e.value);
    });
    front::InputRouter r;
    r.setSizes(1000, 800, 1000, 800);
    if (c.start) r.setStartPointer(*c.start);
    r.tellWorld(w);
    for (const SDL_Event& e : c.events) r.handle(e, w);
    // the next batch tells nothing new
    r.tellWorld(w);
    EXPECT_EQ(w.pointer(), c.want);
    EXPECT_EQ(noted, c.noted);
  }
}

// A world already told (a script's `service pointer touch`) keeps its pointer until
// the player's own device says otherwise.
TEST_F(InputRouterTest, AWorldAlreadyToldKeepsItsPointerUntilTheDeviceIsUsed) {
  world.setPointer(eng::Pointer::Touch);
  router.tellWorld(world);
  EXPECT_EQ(world.pointer(), eng::Pointer::Touch);
  router.handle(mouse(SDL_MOUSEMOTION, 5, 5), world);
  EXPECT_EQ(world.pointer(), eng::Pointer::Mouse);
}

}  // namespace
#endif
