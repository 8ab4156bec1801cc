// The browser's front end: the window's own drawing, input and music (sdl/, on
// SDL2's emscripten back end, whose window is the page's canvas), with the page's
// density for the drag threshold and PNG frames written to the in-memory files.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Ui.h"
#include "host/FrontEnd.h"
#include "sdl/Window.h"

namespace web {

class BrowserFrontEnd final : public host::FrontEnd {
 public:
  // Null when SDL cannot open the canvas; `error` says why. `software` draws with
  // SDL's software renderer instead of WebGL.
  static std::unique_ptr<BrowserFrontEnd> open(bool software, std::string* error);

  // The window's events, with the page's density as the world's screen density.
  bool pumpInput(eng::World& world) override;
  // The real time since the last frame, as the window measures it.
  float frameSeconds() override { return window_->elapsed(); }
  // While the page is hidden the game stands still (the page tells, setHidden).
  [[nodiscard]] bool paused() const override { return hidden_; }
  // Draws the frame; the browser paces frames itself, so there is no waiting here.
  void present(eng::World& world) override;
  bool screenshot(eng::World& world, const std::string& path) override;

  void setHidden(bool hidden) noexcept { hidden_ = hidden; }
  // Where a canvas rectangle lies on the page, in CSS pixels from the canvas's top left.
  struct PageBox {
    float x = 0, y = 0, w = 0, h = 0;
  };
  [[nodiscard]] PageBox onPage(const eng::RectTransform::Box& canvasBox) const;
  [[nodiscard]] front::Window& window() noexcept { return *window_; }

  // Canvas units a finger must travel per inch of the page: the world's screen
  // density, from which the drag threshold follows. A CSS inch is 96 CSS pixels.
  [[nodiscard]] float canvasDpi() const;

 private:
  explicit BrowserFrontEnd(std::unique_ptr<front::Window> w) : window_(std::move(w)) {}
  std::unique_ptr<front::Window> window_;
  bool hidden_ = false;
};

}  // namespace web
