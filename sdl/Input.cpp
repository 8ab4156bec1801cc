// Event routing from SDL to the engine's input entry points.
#include "sdl/Input.h"

#include "sdl/Keys.h"

namespace front {
namespace {
// A canvas point far outside the canvas, over no control.
constexpr eng::Vec2 kNowhere{1e9f, 1e9f};
}  // namespace

void InputRouter::setSizes(int windowW, int windowH, int outputW, int outputH) noexcept {
  winW_ = windowW;
  winH_ = windowH;
  outW_ = outputW;
  outH_ = outputH;
}

eng::Vec2 InputRouter::canvasPoint(int wx, int wy) const noexcept {
  // mouse positions come in window points; the picture is laid out in pixels
  const float kx = winW_ > 0 ? static_cast<float>(outW_) / static_cast<float>(winW_) : 1.0f;
  const float ky = winH_ > 0 ? static_cast<float>(outH_) / static_cast<float>(winH_) : 1.0f;
  return letterbox(outW_, outH_).toCanvas((static_cast<float>(wx) + 0.5f) * kx, (static_cast<float>(wy) + 0.5f) * ky);
}

void InputRouter::tell(eng::World& world, eng::Pointer p) {
  if (world.pointerChosen() && world.pointer() == p) return;
  // written down as a script would say it, so a replay points the same way
  world.noteInput({eng::InputEvent::Kind::Service, {}, 0, std::string(eng::kPointerSwitch),
                   std::string(eng::pointerSetting(p))});
  world.setPointer(p);
}

void InputRouter::tellWorld(eng::World& world) {
  if (!world.pointerChosen()) tell(world, device_);
}

void InputRouter::usePointer(Uint32 which, eng::World& world) {
  device_ = which == SDL_TOUCH_MOUSEID ? eng::Pointer::Touch : eng::Pointer::Mouse;
  tell(world, device_);
}

bool InputRouter::handle(const SDL_Event& e, eng::World& world) {
  switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_MOUSEBUTTONDOWN:
      usePointer(e.button.which, world);
      mouseX_ = e.button.x;
      mouseY_ = e.button.y;
      // one finger: a second press before the release is not a new touch
      if (e.button.button == SDL_BUTTON_LEFT && !down_) {
        last_ = canvasPoint(e.button.x, e.button.y);
        down_ = true;
        world.pointerDown(last_);
      }
      break;
    case SDL_MOUSEMOTION:
      usePointer(e.motion.which, world);
      mouseX_ = e.motion.x;
      mouseY_ = e.motion.y;
      if (down_) {
        last_ = canvasPoint(e.motion.x, e.motion.y);
        world.pointerMove(last_);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      mouseX_ = e.button.x;
      mouseY_ = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT && down_) {
        last_ = canvasPoint(e.button.x, e.button.y);
        down_ = false;
        world.pointerUp(last_);
      }
      break;
    case SDL_MOUSEWHEEL: {
      usePointer(e.wheel.which, world);
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      int mx = mouseX_, my = mouseY_;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      mx = e.wheel.mouseX;
      my = e.wheel.mouseY;
#endif
      // wheel up shows what is above: the content moves down
      if (dy != 0.0f) world.scroll(canvasPoint(mx, my), -dy * kWheelStep);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key, world); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimized_) {
            minimized_ = true;
            world.setPaused(true);
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimized_) {
            minimized_ = false;
            world.setPaused(false);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // a press must not outlive the focus (hold-to-fire would never stop); it is
          // let go off every control, so it ends without counting as a click
          if (down_) {
            down_ = false;
            world.pointerUp(kNowhere);
          }
          releaseFire(world);
          break;
        case SDL_WINDOWEVENT_CLOSE: return false;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

void InputRouter::key(const SDL_KeyboardEvent& k, eng::World& world) {
  const SDL_Keycode sym = k.keysym.sym;
  if (k.type == SDL_KEYUP) {
    if (sym == kHoldFireKey) releaseFire(world);
    return;
  }
  // a held key repeats; only its first press counts
  if (k.repeat) return;
  if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
    world.pressBack();
    return;
  }
  if (isFullscreenKey(k.keysym)) {
    fullscreenRequested_ = true;
    return;
  }
  // with Ctrl or Alt held a letter is some other program's shortcut
  if ((k.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return;
  if (sym == kHoldFireKey) {
    if (heldFire_) return;
    if (eng::Button* b = reachableButton(world, kFireButton)) {
      heldFire_ = b;
      world.noteInput({eng::InputEvent::Kind::Press, {}, 0, std::string(kFireButton)});
      b->press();
    }
    return;
  }
  const KeyButton* entry = keyOf(sym);
  if (!entry) return;
  // a panel's own key closes it again while it is open
  for (const std::string_view name : {entry->close, entry->button}) {
    if (name.empty()) continue;
    if (eng::Button* b = reachableButton(world, name)) {
      world.noteInput({eng::InputEvent::Kind::Click, {}, 0, std::string(name)});
      b->click();
      return;
    }
  }
}

void InputRouter::releaseFire(eng::World& world) {
  // a release, not a tap: hold fire stops and nothing is clicked
  if (eng::Button* b = heldFire_.get()) {
    world.noteInput({eng::InputEvent::Kind::Release, {}, 0, std::string(kFireButton)});
    b->release(false);
  }
  heldFire_.reset();
}

}  // namespace front
