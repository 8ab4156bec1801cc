// Window events to engine input: the left mouse button as the touch screen (in
// canvas points), the wheel as scrolling, Escape as the back key, Space as the held
// fire control, letter keys as the buttons of the main panels (sdl/Keys.h),
// minimise and restore as pause and resume. F11 and Alt+Enter ask the window to
// switch full screen. Which pointer the player uses (SDL marks the mouse events it
// makes from touches) goes to the world, so the game asks for a click or a tap.
// Independent of a real window, so it can be fed made-up events.
#pragma once
#include <SDL.h>

#include "engine/Ui.h"
#include "engine/World.h"
#include "sdl/Letterbox.h"

namespace front {

class InputRouter {
 public:
  // The window's size in screen points and its drawable size in pixels (they
  // differ on high-density displays). Call before handling a batch of events.
  void setSizes(int windowW, int windowH, int outputW, int outputH) noexcept;
  // The pointer a world is told of before any event says otherwise: a mouse on the
  // desktop, a finger on a page whose screen is touched.
  void setStartPointer(eng::Pointer p) noexcept { device_ = p; }
  // Tells a world that has not been told yet (a new game) which pointer is in use.
  // Call before handling a batch of events.
  void tellWorld(eng::World& world);
  // Applies one event to `world`. False for a quit or window-close event.
  bool handle(const SDL_Event& e, eng::World& world);
  // A mouse position in window points as a canvas point.
  [[nodiscard]] eng::Vec2 canvasPoint(int windowX, int windowY) const noexcept;
  [[nodiscard]] bool minimized() const noexcept { return minimized_; }
  [[nodiscard]] bool pointerDown() const noexcept { return down_; }
  // Whether a full-screen key was pressed since the last call.
  [[nodiscard]] bool takeFullscreenRequest() noexcept {
    const bool r = fullscreenRequested_;
    fullscreenRequested_ = false;
    return r;
  }
  // The fire control is held by its key.
  [[nodiscard]] bool fireKeyHeld() const noexcept { return static_cast<bool>(heldFire_); }

  // Canvas units a wheel notch scrolls.
  static constexpr float kWheelStep = 60;

 private:
  int winW_ = 1280, winH_ = 720, outW_ = 1280, outH_ = 720;
  bool minimized_ = false;
  bool down_ = false;
  int mouseX_ = 0, mouseY_ = 0;
  eng::Vec2 last_;
  bool fullscreenRequested_ = false;
  eng::Ref<eng::Button> heldFire_;
  eng::Pointer device_ = eng::Pointer::Mouse;
  // The pointer behind a mouse event of device `which`.
  void usePointer(Uint32 which, eng::World& world);
  void tell(eng::World& world, eng::Pointer p);
  void key(const SDL_KeyboardEvent& k, eng::World& world);
  void releaseFire(eng::World& world);
};

}  // namespace front
