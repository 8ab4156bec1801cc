// The canvas front end: the SDL window of the desktop, opened on the page's canvas.
#include "web/BrowserFrontEnd.h"

#include <algorithm>

namespace web {

std::unique_ptr<BrowserFrontEnd> BrowserFrontEnd::open(bool software, std::string* error) {
  front::WindowOptions wo;
  wo.title = "플래닛 아이들 - Planet Idle";
  // WebGL unless the software path is asked for: headless browsers run WebGL on the
  // CPU, and the page is measured on the same path every run
  wo.renderer = software ? front::RendererChoice::Software : front::RendererChoice::Gl;
  // the page's canvas takes its size from the page; SDL follows it
  auto window = front::Window::open(wo, error);
  if (!window) return nullptr;
  return std::unique_ptr<BrowserFrontEnd>(new BrowserFrontEnd(std::move(window)));
}

float BrowserFrontEnd::canvasDpi() const {
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window_->sdlWindow(), &winW, &winH);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(window_->sdlRenderer(), &outW, &outH);
  const front::Viewport vp = window_->viewport();
  if (winW <= 0 || outW <= 0 || vp.w <= 0) return 160;
  // the picture's width in CSS pixels
  const float cssWidth = static_cast<float>(vp.w) * static_cast<float>(winW) / static_cast<float>(outW);
  return std::clamp(96.0f * front::kReferenceWidth / cssWidth, 20.0f, 2000.0f);
}

BrowserFrontEnd::PageBox BrowserFrontEnd::onPage(const eng::RectTransform::Box& box) const {
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window_->sdlWindow(), &winW, &winH);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(window_->sdlRenderer(), &outW, &outH);
  const front::Viewport vp = window_->viewport();
  const float kx = outW > 0 ? static_cast<float>(winW) / static_cast<float>(outW) : 1.0f;
  const float ky = outH > 0 ? static_cast<float>(winH) / static_cast<float>(outH) : 1.0f;
  // canvas y grows upwards, the page's downwards
  const eng::Vec2 topLeft = vp.toPixels({box.x0, box.y1});
  const eng::Vec2 bottomRight = vp.toPixels({box.x1, box.y0});
  return PageBox{topLeft.x * kx, topLeft.y * ky, (bottomRight.x - topLeft.x) * kx, (bottomRight.y - topLeft.y) * ky};
}

bool BrowserFrontEnd::pumpInput(eng::World& world) {
  world.screenDpi = canvasDpi();
  return window_->pumpEvents(world);
}

void BrowserFrontEnd::present(eng::World& world) { window_->render(world); }

bool BrowserFrontEnd::screenshot(eng::World& world, const std::string& path) {
  return window_->screenshot(world, path);
}

}  // namespace web
