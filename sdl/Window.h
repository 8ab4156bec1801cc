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
#include <string>

#include <SDL.h>

#include "engine/World.h"
#include "host/FrontEnd.h"
#include "sdl/AudioOut.h"
#include "sdl/Fonts.h"
#include "sdl/Input.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"

namespace front {

struct WindowOptions {
  std::string title = "Planet Idle";
  int width = 1280;   // window size in screen points
  int height = 720;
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
  // scrolling, Escape (or the back key) as back, minimise/restore as pause/resume.
  // False once the window was closed.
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

  [[nodiscard]] Viewport viewport() const;
  [[nodiscard]] std::string rendererName() const;
  [[nodiscard]] bool hasAudio() const noexcept { return audio_ && audio_->hasDevice(); }
  [[nodiscard]] Painter& painter() noexcept { return *painter_; }
  [[nodiscard]] SDL_Window* sdlWindow() const noexcept { return window_; }
  [[nodiscard]] SDL_Renderer* sdlRenderer() const noexcept { return renderer_; }

 private:
  Window() = default;
  void drawFrame(const eng::World& world);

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
};

}  // namespace front
