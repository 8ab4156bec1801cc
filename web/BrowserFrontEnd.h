// The browser's front end: the window's own drawing, input and music (sdl/, on
// SDL2's emscripten back end, whose window is the page's canvas), with the page's
// density for the drag threshold and PNG frames written to the in-memory files.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Ui.h"
#include "sdl/Window.h"
#include "web/FrontEnd.h"

namespace web {

class BrowserFrontEnd final : public host::FrontEnd {
 public:
  // Null when SDL cannot open the canvas; `error` says why. `software` draws with
  // SDL's software renderer instead of WebGL.
  static std::unique_ptr<BrowserFrontEnd> open(bool software, std::string* error);

  bool pumpInput(eng::World& world) override;
  void present(eng::World& world) override;
  bool screenshot(eng::World& world, const std::string& path) override;

  // Seconds since the previous call, as the window measures them.
  float elapsed() noexcept { return window_->elapsed(); }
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
};

}  // namespace web
