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
  // Without a display SDL falls back to drivers that show nothing: a player would
  // get an invisible game. They are used only when asked for by name
  // (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    if (error) *error = std::string("no display (SDL found only its ") + driver + " video driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
  if (!w->renderer_) {
    // a software frame goes to the screen as it is: handing it to the GPU as a
    // texture each frame (SDL's default) costs more than drawing it
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  }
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

bool Window::pumpEvents(eng::World& world) {
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  input_.setSizes(winW, winH, outW, outH);
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!input_.handle(e, world)) open = false;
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
  // a new scene, or new objects: their pictures are painted before they show
  if (world.sceneId() != preloadedScene_ || world.objects().size() != preloadedObjects_) {
    painter_->preload(world);
    preloadedScene_ = world.sceneId();
    preloadedObjects_ = world.objects().size();
  }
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

bool Window::pumpInput(eng::World& world) {
  frameStart_ = SDL_GetPerformanceCounter();
  if (!pumpEvents(world)) return false;
  // minimised: the game stands still, as a phone app in the background does
  if (paused()) SDL_Delay(50);
  return true;
}

void Window::present(eng::World& world) {
  render(world);
  if (vsynced() || frameStart_ == 0) return;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  const double rest = 1.0 / 60.0 - spent;
  if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
}

bool Window::screenshot(eng::World&, const std::string& path) { return screenshot(path); }

}  // namespace front
