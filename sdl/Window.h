// The windowed front end: a resizable SDL2 window showing the game at 16:9 with
// black bars, the mouse as the touch screen, Escape as the back key, music, and
// PNG screenshots.
//
//   auto win = front::Window::open({.title = "Planet Idle"}, &error);
//   if (!win) { /* no display: run headless or report `error` */ }
//   while (host::runFrame(game, *win)) {}
//
// or, driving the steps yourself:
//   while (win->pumpEvents(world)) { world.tick(dt); win->render(world); }
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/World.h"
#include "host/FrontEnd.h"
#include "sdl/AudioOut.h"
#include "sdl/Fonts.h"
#include "sdl/Input.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"
#include "sdl/WindowPlacement.h"

namespace front {

struct WindowOptions {
  std::string title = "Planet Idle";
  int width = 1280;   // window size in screen points
  int height = 720;
  // Where the player left the window last time (kept when a display still holds it),
  // else, with `fitDisplay`, the largest 16:9 window that fits the display, centred;
  // else `width` x `height` in the middle.
  std::optional<WindowPlacement> placement;
  bool fitDisplay = false;
  bool software = false;  // SDL's software renderer even when a GPU one exists
  bool vsync = true;      // wait for the display's refresh when presenting
  bool audio = true;      // false: never open an audio device
};

class Window final : public host::FrontEnd {
 public:
  // Opens the window and its renderer (accelerated if available, else software).
  // Null when SDL has no display (SDL's offscreen and dummy drivers count as none
  // unless SDL_VIDEODRIVER names them); `error` then says why.
  static std::unique_ptr<Window> open(const WindowOptions& options = {}, std::string* error = nullptr);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands the pending events to `world`: left mouse button down/move/up as pointer
  // events at canvas points (1280 x 720, origin at the centre, y up), the wheel as
  // scrolling, Escape (or the back key) as back, the keys of sdl/Keys.h, and
  // minimise/restore as pause/resume; F11 and Alt+Enter switch full screen. False
  // once the window was closed.
  bool pumpEvents(eng::World& world);
  // Clears to black, draws the world's sprites through its camera, then its
  // canvases, presents; keeps the music in step with the world's music source.
  // When the scene or its set of objects changed, first paints the pictures they
  // hold (Painter::preload), so none is painted in the middle of play.
  void render(const eng::World& world);
  // Writes the last rendered frame (the whole window, bars included) as a PNG.
  // Draws that world again, so it must still exist. False when nothing was
  // rendered yet or the file could not be written.
  bool screenshot(const std::string& pngPath);

  // The front-end contract: events, the real time elapsed, drawing with the pace
  // held at 60 frames a second where presenting does not wait for the display, and
  // screenshots. While minimised the game stands still and the pumping naps.
  bool pumpInput(eng::World& world) override;
  float frameSeconds() override { return elapsed(); }
  [[nodiscard]] bool paused() const override { return input_.minimized(); }
  void present(eng::World& world) override;
  bool screenshot(eng::World& world, const std::string& path) override;

  // Seconds since the previous call (the first call: one 60th), at most 0.1 s so a
  // stall does not make the world jump.
  float elapsed() noexcept;
  // True when presenting waits for the display (no pacing needed).
  [[nodiscard]] bool vsynced() const noexcept { return vsync_; }

  // Full screen on the window's display (the desktop's own mode), or back to the
  // window it was.
  void setFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const noexcept { return fullscreen_; }
  // Where the window is now, to be opened there next time: its area when not full
  // screen, and whether it is.
  [[nodiscard]] WindowPlacement placement() const noexcept { return {windowed_, fullscreen_}; }

  [[nodiscard]] Viewport viewport() const;
  [[nodiscard]] std::string rendererName() const;
  [[nodiscard]] bool hasAudio() const noexcept { return audio_ && audio_->hasDevice(); }
  [[nodiscard]] Painter& painter() noexcept { return *painter_; }
  [[nodiscard]] SDL_Window* sdlWindow() const noexcept { return window_; }
  [[nodiscard]] SDL_Renderer* sdlRenderer() const noexcept { return renderer_; }

 private:
  Window() = default;
  void drawFrame(const eng::World& world);
  // Follows moves and resizes of the window while it is not full screen; fits a
  // first window once the window manager has told its frame.
  void watch(const SDL_Event& e);
  void fitOnceFramed();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<AudioOut> audio_;
  const eng::World* last_ = nullptr;
  int preloadedScene_ = -1;
  size_t preloadedObjects_ = 0;
  InputRouter input_;
  bool vsync_ = false;
  uint64_t lastTick_ = 0;
  uint64_t frameStart_ = 0;
  bool fullscreen_ = false;
  ScreenRect windowed_;
  // A first window (not a remembered one) is fitted again once its frame is known,
  // for this many more event pumps.
  int fitChecks_ = 0;
};

}  // namespace front
