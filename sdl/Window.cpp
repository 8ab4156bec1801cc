// The window: SDL set-up, the event pump that turns mouse and keys into the
// engine's input, the frame loop step, and screenshots.
#include "sdl/Window.h"

#include <algorithm>
#include <vector>

#include "sdl/Png.h"

namespace front {

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fail("no display");
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    fail("cannot open the window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  if (!options.software)
    w->renderer_ = SDL_CreateRenderer(w->window_, -1,
                                      SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    fail("cannot create a renderer");
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->renderer_, &info) == 0) w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  w->fonts_ = std::make_unique<Fonts>();
  w->painter_ = std::make_unique<Painter>(w->renderer_, *w->fonts_);
  if (options.audio) w->audio_ = std::make_unique<AudioOut>();
  return w;
}

Window::~Window() {
  audio_.reset();
  painter_.reset();
  fonts_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // open() initialised the subsystem before this object existed
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Viewport Window::viewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return letterbox(w, h);
}

std::string Window::rendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
  return info.name;
}

eng::Vec2 Window::canvasPoint(int wx, int wy) const {
  // mouse positions come in window points; on a high-density display the
  // renderer has more pixels than that
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const float kx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
  const float ky = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1.0f;
  return letterbox(outW, outH).toCanvas((static_cast<float>(wx) + 0.5f) * kx, (static_cast<float>(wy) + 0.5f) * ky);
}

bool Window::pumpEvents(eng::World& world) {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          lastPointer_ = canvasPoint(e.button.x, e.button.y);
          pointerDown_ = true;
          world.pointerDown(lastPointer_);
        }
        break;
      case SDL_MOUSEMOTION:
        lastPointer_ = canvasPoint(e.motion.x, e.motion.y);
        if (pointerDown_) world.pointerMove(lastPointer_);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pointerDown_) {
          lastPointer_ = canvasPoint(e.button.x, e.button.y);
          pointerDown_ = false;
          world.pointerUp(lastPointer_);
        }
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        float dy = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        // wheel up shows what is above: the content moves down, 60 canvas units a notch
        if (dy != 0.0f) world.scroll(canvasPoint(mx, my), -dy * 60.0f);
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) world.pressBack();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
          minimized_ = true;
          world.setPaused(true);
        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) &&
                   minimized_) {
          minimized_ = false;
          world.setPaused(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pointerDown_) {
          // a press must not outlive the focus (hold-to-fire would never stop)
          pointerDown_ = false;
          world.pointerUp(lastPointer_);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          open = false;
        }
        break;
      default: break;
    }
  }
  return open;
}

void Window::drawFrame(const eng::World& world) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  painter_->draw(world, viewport());
}

void Window::render(const eng::World& world) {
  if (audio_) audio_->follow(world);
  drawFrame(world);
  SDL_RenderPresent(renderer_);
  painter_->endFrame();
  last_ = &world;
}

bool Window::screenshot(const std::string& pngPath) {
  if (!last_) return false;
  // what was presented cannot be read back on every renderer: draw it again
  drawFrame(*last_);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, px.data(), w * 3) == 0;
  SDL_RenderPresent(renderer_);
  return read && writePng(pngPath, w, h, 3, px.data(), static_cast<size_t>(w) * 3);
}

float Window::elapsed() noexcept {
  const uint64_t now = SDL_GetPerformanceCounter();
  const uint64_t freq = SDL_GetPerformanceFrequency();
  float dt = 1.0f / 60.0f;
  if (lastTick_ != 0 && freq != 0) dt = static_cast<float>(static_cast<double>(now - lastTick_) / static_cast<double>(freq));
  lastTick_ = now;
  return std::clamp(dt, 0.0f, 0.1f);
}

bool runFrame(Window& window, eng::World& world) {
  const uint64_t start = SDL_GetPerformanceCounter();
  if (!window.pumpEvents(world)) return false;
  const float dt = window.elapsed();
  if (window.paused()) {
    // minimised: the game stands still, as a phone app in the background does
    SDL_Delay(50);
    return true;
  }
  world.tick(dt);
  window.render(world);
  if (!window.vsynced()) {
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
    const double rest = 1.0 / 60.0 - spent;
    if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
  }
  return true;
}

}  // namespace front
