// The window: SDL set-up, the event pump that turns mouse and keys into the
// engine's input, the frame loop step, and screenshots.
#include "sdl/Window.h"

#include <algorithm>
#include <vector>

#include "sdl/Png.h"

namespace front {

namespace {
// The usable areas of every display (without panels and docks), display 0 first.
std::vector<ScreenRect> usableDisplays() {
  std::vector<ScreenRect> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

struct Placed {
  ScreenRect rect;
  bool fullscreen = false;
  bool fitted = false;  // a first fit, to be fitted again once the frame is known
};

Placed place(const WindowOptions& o) {
  const std::vector<ScreenRect> displays = usableDisplays();
  if (o.placement)
    if (auto p = restorePlacement(*o.placement, displays)) return {p->rect, p->fullscreen, false};
  if ((o.fitDisplay || o.placement) && !displays.empty()) return {fitWindow(displays.front()), false, true};
  return {{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), o.width, o.height},
          false, false};
}
}  // namespace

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
  // every text of the game is Korean: without a font for it the window would be a
  // game without words
  w->fonts_ = std::make_unique<Fonts>();
  if (!w->fonts_->available()) {
    if (error)
      *error = "no font with Korean letters is installed; install the Debian package fonts-nanum "
               "(as root: apt-get install fonts-nanum)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  const Placed placed = place(options);
  w->window_ = SDL_CreateWindow(options.title.c_str(), placed.rect.x, placed.rect.y, std::max(1, placed.rect.w),
                                std::max(1, placed.rect.h), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    fail("cannot open the window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kMinWindowWidth, kMinWindowHeight);
  SDL_GetWindowPosition(w->window_, &w->windowed_.x, &w->windowed_.y);
  SDL_GetWindowSize(w->window_, &w->windowed_.w, &w->windowed_.h);
  if (placed.fitted) w->fitChecks_ = 120;
  if (placed.fullscreen) w->setFullscreen(true);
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
  while (SDL_PollEvent(&e)) {
    watch(e);
    if (!input_.handle(e, world)) open = false;
  }
  if (input_.takeFullscreenRequest()) setFullscreen(!fullscreen_);
  fitOnceFramed();
  return open;
}

void Window::watch(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || fullscreen_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
  if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
}

void Window::fitOnceFramed() {
  if (fitChecks_ <= 0 || fullscreen_) return;
  --fitChecks_;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
    fitChecks_ = 0;
    return;
  }
  if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
  // the frame is known: the window and its frame together fit the display
  fitChecks_ = 0;
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  const ScreenRect r = fitWindow({usable.x, usable.y, usable.w, usable.h}, {top, left, bottom, right});
  SDL_SetWindowSize(window_, r.w, r.h);
  SDL_SetWindowPosition(window_, r.x, r.y);
  windowed_ = r;
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  if (!on) {
    // back to the window it was
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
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
