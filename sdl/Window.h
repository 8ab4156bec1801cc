// The windowed front end: a resizable SDL2 window showing the game at 16:9 with
// black bars, the mouse as the touch screen, Escape as the back key, music, and
// PNG screenshots. It draws either through the GPU (SDL's OpenGL renderer) or with
// the game's own software renderer straight into the window's pixels.
//
//   auto win = front::Window::open({.title = "Planet Idle"}, &error);
//   if (!win) { /* no display: run headless or report `error` */ }
//   while (host::runFrame(game, *win)) {}
//
// or, driving the steps yourself:
//   while (win->pumpEvents(world)) { world.tick(dt); win->render(world); }
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "engine/World.h"
#include "host/FrontEnd.h"
#include "sdl/AudioOut.h"
#include "sdl/Fonts.h"
#include "sdl/Input.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"
#include "sdl/WindowPlacement.h"
#include "sdl/PainterRaster.h"

namespace front {

// How the window draws.
enum class RendererChoice {
  Auto,      // the GPU when there is a real one, else the software renderer
  Software,  // the game's own software renderer, on the CPU's cores
  Gl,        // SDL's accelerated renderer (OpenGL), even when it runs in software
};
// "auto", "software" or "gl"; nothing for any other word.
[[nodiscard]] std::optional<RendererChoice> parseRendererChoice(std::string_view word) noexcept;
// True when an OpenGL renderer string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe or swrast, SwiftShader, ...).
[[nodiscard]] bool isSoftwareGl(std::string_view glRenderer) noexcept;
// Why no window can be shown here, told before SDL is asked (its drivers print their
// own complaints as they probe), or empty when a display may be there: none is named
// (DISPLAY, WAYLAND_DISPLAY), no video driver is asked for (SDL_VIDEODRIVER) and the
// machine has no graphics card for a console's driver either.
[[nodiscard]] std::string noDisplay();

// How long a frame lacking pictures or texts is held back by default: a picture that
// never comes cannot freeze the screen longer than this.
inline constexpr std::chrono::milliseconds kHoldLimit{1500};

struct WindowOptions {
  std::string title = "Planet Idle";
  int width = 1280;   // window size in screen points
  int height = 720;
  // Where the player left the window last time (kept when a display still holds it),
  // else, with `fitDisplay`, the largest 16:9 window that fits the display, centred;
  // else `width` x `height` in the middle.
  std::optional<WindowPlacement> placement;
  bool fitDisplay = false;
  RendererChoice renderer = RendererChoice::Auto;
  bool vsync = true;      // GPU: wait for the display's refresh when presenting
  bool audio = true;      // false: never open an audio device
  int drawThreads = 0;    // software: threads drawing the bands (0: by the machine, at most 4)
  int paintThreads = -1;  // threads painting pictures in the background (-1: by the machine, at most 3)
  // Software: shows each finished frame (0x00RRGGBB words, `width` a row, rows top to
  // bottom) instead of the window's surface, which is then never made; the frame is
  // drawn at the window's size in pixels (a browser's canvas at its pixel ratio).
  std::function<void(const uint32_t* pixels, int width, int height)> showFrame;
  // How long the screen may keep its last frame (the old scene, its loading card)
  // while the pictures and texts of a new scene or panel are still being made: a
  // frame is shown only once it is whole, or once it was held this long (then the
  // frames are shown as they come until one is whole again).
  std::chrono::milliseconds holdLimit = kHoldLimit;
  // The folder whose file keeps the pictures painted in earlier runs of
  // `pictureBuild` (empty: every picture is painted), and whether this run adds what
  // it paints to it.
  std::filesystem::path pictureFolder;
  std::string pictureBuild;
  bool pictureCacheWrites = true;
};

class Window final : public host::FrontEnd {
 public:
  // Opens the window and picks how it draws (logged: which one and why). Null when
  // SDL has no display (SDL's offscreen and dummy drivers count as none unless
  // SDL_VIDEODRIVER names them); `error` then says why. The pictures of
  // `paintAhead` (the game's first scene) are painted while the window opens.
  static std::unique_ptr<Window> open(const WindowOptions& options = {}, std::string* error = nullptr,
                                      const eng::World* paintAhead = nullptr);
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
  // When the scene or its set of objects changed, queues the pictures they hold for
  // painting in the background; a frame waits for a picture only a few
  // milliseconds. A frame that lacks a picture or a text (a scene or a panel just
  // entered) is not presented: the screen keeps the last one until the new frame
  // is whole (within the hold limit), while the world goes on.
  void render(const eng::World& world);
  // How many frames were presented so far, and whether the last render was one of
  // them (false: the screen kept the frame before).
  [[nodiscard]] uint64_t framesShown() const noexcept { return framesShown_; }
  [[nodiscard]] bool shownLast() const noexcept { return shownLast_; }
  // Writes the last rendered frame (the whole window, bars included) as a PNG.
  // Draws that world again, so it must still exist. False when nothing was
  // rendered yet or the file could not be written.
  bool screenshot(const std::string& pngPath);
  // The last rendered frame as RGB bytes, rows top to bottom (drawn again, as for a
  // screenshot); empty when there is none.
  std::vector<uint8_t> readFrame(int& width, int& height);

  // The front-end contract: events, the real time elapsed, drawing with the pace
  // held at the display's refresh rate where presenting does not wait for it, and
  // screenshots. While minimised the game stands still and the pumping naps.
  bool pumpInput(eng::World& world) override;
  float frameSeconds() override { return elapsed(); }
  [[nodiscard]] bool paused() const override { return input_.minimized(); }
  // The pointer a new game is told of until the player's events show another one.
  void setStartPointer(eng::Pointer p) noexcept { input_.setStartPointer(p); }
  void present(eng::World& world) override;
  bool screenshot(eng::World& world, const std::string& path) override;

  // Seconds since the previous call (the first call: one 60th), at most 0.1 s so a
  // stall does not make the world jump.
  float elapsed() noexcept;
  // True when presenting waits for the display (no pacing needed).
  [[nodiscard]] bool vsynced() const noexcept { return vsync_; }
  // True when the game's own software renderer draws.
  [[nodiscard]] bool software() const noexcept { return raster_ != nullptr; }

  // Full screen on the window's display (the desktop's own mode), or back to the
  // window it was.
  void setFullscreen(bool on);
  [[nodiscard]] bool fullscreen() const noexcept { return fullscreen_; }
  // Where the window is now, to be opened there next time: its area when not full
  // screen, and whether it is.
  [[nodiscard]] WindowPlacement placement() const noexcept { return {windowed_, fullscreen_}; }

  [[nodiscard]] Viewport viewport() const;
  // "software (4 threads)" or SDL's renderer name ("opengl").
  [[nodiscard]] std::string rendererName() const;
  // True once the audio device, opened in the background as the window opens, plays.
  [[nodiscard]] bool hasAudio() const noexcept { return audio_ && audio_->hasDevice(); }
  [[nodiscard]] Painter& painter() noexcept { return *painter_; }
  [[nodiscard]] SDL_Window* sdlWindow() const noexcept { return window_; }
  // The GPU renderer; null on the software path.
  [[nodiscard]] SDL_Renderer* sdlRenderer() const noexcept { return renderer_; }

 private:
  Window() = default;
  // Follows moves and resizes of the window while it is not full screen; fits a
  // first window, or puts back a remembered one, once the window manager has told
  // its frame.
  void watch(const SDL_Event& e);
  void fitOnceFramed();
  // A window manager has put its frame around the window.
  [[nodiscard]] bool framed() const;
  void outputSize(int& w, int& h) const;
  // Draws `world` into the back buffer; false when there is nowhere to draw.
  bool drawFrame(const eng::World& world);
  void drawRaster(const eng::World& world, uint32_t* pixels, int width, int height, int pitchBytes);
  void show();
  // Whether the frame just drawn goes to the screen: when it is whole, or when the
  // screen has kept its last frame long enough.
  bool showWhole();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;      // the GPU path
  std::unique_ptr<RasterTarget> raster_;  // the software path
  std::vector<uint32_t> spare_;           // software frame for a window surface of another layout
  std::function<void(const uint32_t*, int, int)> showFrame_;  // software: shows spare_ instead
  int frameW_ = 0, frameH_ = 0;           // spare_'s size when showFrame_ shows it
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<AudioOut> audio_;
  // the audio device being opened on a thread of SDL's (which frees what SDL keeps
  // for the thread as it ends): looking for one takes longer than a frame
  SDL_Thread* audioOpening_ = nullptr;
  std::unique_ptr<AudioOut> audioOpened_;
  std::atomic<bool> audioReady_{false};
  static int openAudio(void* window);
  void takeAudio();
  const eng::World* last_ = nullptr;
  int preloadedScene_ = -1;
  size_t preloadedObjects_ = 0;
  InputRouter input_;
  bool vsync_ = false;
  bool shown_ = false;       // a first full frame was shown
  bool presented_ = false;   // a first frame was shown
  uint64_t framesShown_ = 0;
  bool shownLast_ = false;
  // frames lacking something are held back from this moment on, until the limit
  std::chrono::milliseconds holdLimit_{0};
  std::optional<Painter::Clock::time_point> holdingSince_;
  bool holdSpent_ = false;  // held to the limit: shown as they come until one is whole
  int refreshHz_ = 60;
  Painter::Clock::time_point frameBegan_{};  // when the frame's input was taken
  uint64_t lastTick_ = 0;
  uint64_t frameStart_ = 0;
  bool fullscreen_ = false;
  // Full screen as the window made it itself, over the whole display (no window
  // manager to ask).
  bool coversDisplay_ = false;
  ScreenRect windowed_;
  // A window is placed again once its frame is known, for this many more event pumps:
  // a first one fitted with its frame to the display, a remembered one put back where
  // its own area was (a window manager puts the frame where the window was asked to
  // be, which moved the game down by the title bar at every launch).
  int fitChecks_ = 0;
  std::optional<ScreenRect> remembered_;
};

}  // namespace front
