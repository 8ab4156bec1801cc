// The browser's front end: the window's own drawing and input (sdl/, on SDL2's
// emscripten back end, whose window is the page's canvas) and its mixer, heard through
// the page's audio worklet (web/WorkletAudio.h), with the page's density for the drag
// threshold and PNG frames written to the in-memory files.
#pragma once
#include <cstdint>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "host/FrontEnd.h"
#include "sdl/Window.h"
#include "web/WorkletAudio.h"

namespace web {

class BrowserFrontEnd final : public host::FrontEnd {
 public:
  // Null when SDL cannot open the canvas; `error` says why. Software: the game's own
  // renderer draws the frame and the page shows it with one copy into a 2D canvas;
  // Gl: SDL's renderer on WebGL; Auto: software when WebGL would run on the CPU (or
  // not at all), else WebGL.
  // `holdLimit`: how long a frame lacking pictures or texts may be held back (the
  // window's option of that name).
  static std::unique_ptr<BrowserFrontEnd> open(front::RendererChoice renderer, std::string* error,
                                               std::chrono::milliseconds holdLimit = front::kHoldLimit);

  // The events, with the page's density as the world's screen density.
  bool pumpInput(eng::World& world) override;
  // The real time since the last frame, as the window measures it.
  float frameSeconds() override { return window_->elapsed(); }
  // While the page is hidden the game stands still (the page tells, setHidden).
  [[nodiscard]] bool paused() const override { return hidden_; }
  // Draws the frame; the browser paces frames itself, so there is no waiting here.
  void present(eng::World& world) override;
  bool screenshot(eng::World& world, const std::string& path) override;

  void setHidden(bool hidden) noexcept { hidden_ = hidden; }
  // Where a canvas rectangle lies on the page, in CSS pixels from the canvas's top left
  // (the canvas's own: on an upright phone the page shows it turned a quarter).
  struct PageBox {
    float x = 0, y = 0, w = 0, h = 0;
  };
  [[nodiscard]] PageBox onPage(const eng::RectTransform::Box& canvasBox) const;
  [[nodiscard]] front::Window& window() noexcept { return *window_; }
  // Why the renderer was chosen ("asked for", "WebGL runs on the CPU (...)", ...).
  [[nodiscard]] const std::string& rendererReason() const noexcept { return reason_; }

  // Canvas units a finger must travel per inch of the page: the world's screen
  // density, from which the drag threshold follows. A CSS inch is 96 CSS pixels.
  [[nodiscard]] float canvasDpi() const;

 private:
  BrowserFrontEnd() = default;
  // Software frames to the canvas: the page's byte order, then one copy.
  void showFrame(const uint32_t* pixels, int width, int height);
  // CSS pixels per canvas pixel, across and down; false (and 1) until the canvas
  // has a size.
  bool cssPerPixel(float& kx, float& ky) const;

  std::unique_ptr<front::Window> window_;
  // the sound, on the page's audio worklet (the window opens no SDL audio here)
  std::unique_ptr<WorkletAudio> sound_;
  std::vector<uint32_t> canvasBytes_;  // the software frame as the canvas takes it (RGBA)
  std::string reason_;
  bool hidden_ = false;
};

// 0x00RRGGBB words to the canvas's bytes R, G, B, 255 (as words in memory order).
void toCanvasBytes(const uint32_t* rgb, uint32_t* rgba, size_t count) noexcept;

}  // namespace web
