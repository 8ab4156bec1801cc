// The window: SDL set-up and the choice of how it draws, the event pump that turns
// mouse and keys into the engine's input, the frame loop step, and screenshots.
#include "sdl/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "sdl/Png.h"

#if defined(__linux__)
#include <glob.h>
#endif

namespace front {
namespace {
// "1 thread", "4 threads": how the logs and the benchmarks name the drawing threads.
std::string threadCount(int n) { return std::to_string(n) + (n == 1 ? " thread" : " threads"); }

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


// How long a frame may wait for pictures still being painted before it is drawn
// without them: with the drawing itself it stays well inside 25 ms.
constexpr auto kPaintWait = std::chrono::milliseconds(12);
constexpr auto kLeastWait = std::chrono::milliseconds(3);

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The renderer string of the OpenGL context current on this thread ("" when none).
std::string glRenderer() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return {};
  const unsigned char* s = get(0x1F01);  // GL_RENDERER
  return s ? reinterpret_cast<const char*>(s) : "";
}

// False when the machine plainly has no graphics device for a GPU driver to use:
// then OpenGL could only run in software, and loading it would cost start-up time
// for nothing.
bool mayHaveGpu() {
#if defined(__linux__)
  for (const char* pattern : {"/dev/dri/renderD*", "/dev/dri/card*", "/dev/nvidia[0-9]*"}) {
    glob_t g{};
    const bool found = ::glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    if (found) return true;
  }
  return false;
#else
  return true;
#endif
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// A display named by the environment, or a video driver asked for by name (in the
// environment or by a hint).
bool displayNamed() {
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return named("DISPLAY") || named("WAYLAND_DISPLAY") || (driver && *driver);
}

// A card a console's driver may show the game on (Linux's DRM devices); elsewhere one
// is taken to be there.
bool hasGraphicsCard() {
#if defined(__linux__)
  glob_t g{};
  const bool found = ::glob("/dev/dri/card*", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
  globfree(&g);
  return found;
#else
  return true;
#endif
}

int drawThreadsFor(int asked) {
  if (asked > 0) return std::min(asked, 64);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
#endif
}

int paintThreadsFor(int asked) {
  if (asked >= 0) return std::min(asked, 64);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;
#else
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
#endif
}

}  // namespace

std::optional<RendererChoice> parseRendererChoice(std::string_view word) noexcept {
  if (word == "auto") return RendererChoice::Auto;
  if (word == "software") return RendererChoice::Software;
  if (word == "gl") return RendererChoice::Gl;
  return std::nullopt;
}

bool isSoftwareGl(std::string_view glRendererName) noexcept {
  const std::string s = lower(glRendererName);
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"})
    if (s.find(name) != std::string::npos) return true;
  return false;
}

std::string noDisplay() {
  if (displayNamed() || hasGraphicsCard()) return {};
  return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start the game from a desktop session, "
         "or run a script without a window with --headless --script FILE";
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error, const eng::World* paintAhead) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
  };
  // which way to draw: the GPU is tried unless the software renderer is asked for,
  // the machine has no graphics device, or SDL was told to render in software
  std::string why;
  bool tryGpu = options.renderer != RendererChoice::Software;
  if (options.renderer == RendererChoice::Auto) {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (hint && SDL_strcasecmp(hint, "software") == 0) {
      tryGpu = false;
      why = "SDL_RENDER_DRIVER asks for software";
    } else if (!mayHaveGpu()) {
      tryGpu = false;
      why = "no graphics device";
    }
  } else if (!tryGpu) {
    why = "asked for";
  }

  // the first scene's pictures are painted while SDL connects to the display
  auto queue = std::make_shared<PaintQueue>(tryGpu ? PixelLayout::StraightRgba : PixelLayout::PremultipliedArgb,
                                            paintThreadsFor(options.paintThreads));
  if (!options.pictureFolder.empty())
    queue->setCache(std::make_shared<PictureCache>(
        options.pictureFolder / pictureCacheFile(queue->layout()), options.pictureBuild, queue->layout(),
        options.pictureCacheWrites ? PictureCache::Mode::ReadWrite : PictureCache::Mode::ReadOnly));
  if (paintAhead)
    forEachSprite(*paintAhead, [&](const eng::Sprite& s) {
      if (s) queue->request(pictureKey(*s), s);
    });

  if (const std::string none = noDisplay(); !none.empty()) {
    if (error) *error = none;
    return nullptr;
  }
  // With no display named only a console's driver can show the game: asking for it
  // alone keeps the desktop drivers from printing their complaints as SDL probes them.
  // Elsewhere than on Linux the display is SDL's own business.
#if defined(__linux__)
  const bool consoleOnly = !displayNamed();
#else
  const bool consoleOnly = false;
#endif
  if (consoleOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
  const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (consoleOnly) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!videoUp) {
    fail("no display");
    return nullptr;
  }
  // Without a display SDL falls back to drivers that show nothing: a player would
  // get an invisible game. They are used only when asked for by name
  // (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool showsNothing = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (showsNothing && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    if (error) *error = std::string("no display (SDL found only its ") + driver + " video driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }

  std::unique_ptr<Window> w(new Window());
  // every text of the game is Korean: without a font for it the window would be a
  // game without words
  w->fonts_ = std::make_unique<Fonts>();
  if (!w->fonts_->available()) {
    const std::string why =
        "no font with Korean letters is installed; install the Debian package fonts-nanum "
        "(as root: apt-get install fonts-nanum)";
    if (error) *error = why;
    // a game started from the application menu has no terminal to read: the log and
    // a message box on the screen say it too (not on the drivers that show nothing,
    // where a box would wait for a click nobody can give)
    eng::log("window: " + why);
    const std::string box =
        "한국어 글꼴이 없어 게임 창을 열 수 없습니다.\n"
        "Planet Idle cannot open its window: no font with Korean letters is installed.\n\n"
        "Install the Debian package fonts-nanum (as root: apt-get install fonts-nanum).";
    if (!showsNothing && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "플래닛 아이들", box.c_str(), nullptr) != 0)
      eng::log(std::string("window: the message box could not be shown: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // looking for a sound device takes about 30 ms (a sound server that does not
  // answer, drivers tried in turn): it runs while the window and its first frame are
  // made, and the music joins once it is found
  if (options.audio) {
    AudioOut::chooseDrivers();
    w->audioOpening_ = SDL_CreateThread(&Window::openAudio, "audio", w.get());
    if (!w->audioOpening_) w->audio_ = std::make_unique<AudioOut>();
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  const Placed placed = place(options);
  w->window_ = SDL_CreateWindow(options.title.c_str(), placed.rect.x, placed.rect.y, std::max(1, placed.rect.w),
                                std::max(1, placed.rect.h),
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (tryGpu ? SDL_WINDOW_OPENGL : 0));
  if (!w->window_) {
    fail("cannot open the window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, kMinWindowWidth, kMinWindowHeight);
  SDL_GetWindowPosition(w->window_, &w->windowed_.x, &w->windowed_.y);
  SDL_GetWindowSize(w->window_, &w->windowed_.w, &w->windowed_.h);
  if (placed.fitted || options.placement) w->fitChecks_ = 120;
  if (!placed.fitted && options.placement) w->remembered_ = placed.rect;
  if (placed.fullscreen) w->setFullscreen(true);

  if (tryGpu) {
    w->renderer_ = SDL_CreateRenderer(w->window_, -1,
                                      SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    SDL_RendererInfo info{};
    const bool gl = w->renderer_ && SDL_GetRendererInfo(w->renderer_, &info) == 0 && info.name &&
                    SDL_strncmp(info.name, "opengl", 6) == 0;
    const std::string gpu = gl ? glRenderer() : std::string();
    if (!w->renderer_) {
      why = std::string("no GPU renderer (") + SDL_GetError() + ")";
    } else if (options.renderer == RendererChoice::Auto && isSoftwareGl(gpu)) {
      // OpenGL on the CPU is slower than drawing on the CPU ourselves
      why = "OpenGL runs in software (" + gpu + ")";
      SDL_DestroyRenderer(w->renderer_);
      w->renderer_ = nullptr;
    } else {
      w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      eng::log(std::string("window: drawing with ") + (info.name ? info.name : "?") + (gpu.empty() ? "" : " on " + gpu) +
               (w->vsync_ ? ", waiting for the display" : ""));
    }
  }
  if (!w->renderer_) {
    // the software frame goes to the screen as it is: handing it to OpenGL as a
    // texture each frame (SDL's default) costs more than drawing it, and holds the
    // game to the display's refresh through OpenGL's wait
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w->showFrame_ = options.showFrame;
    if (!w->showFrame_ && !SDL_GetWindowSurface(w->window_)) {
      fail("cannot draw into the window");
      return nullptr;
    }
    w->raster_ = std::make_unique<RasterTarget>(drawThreadsFor(options.drawThreads));
    eng::log("window: drawing in software with " + threadCount(w->raster_->threads()) + " (" + why + ")");
  }
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(w->window_, &mode) == 0 && mode.refresh_rate >= 30 && mode.refresh_rate <= 480)
    w->refreshHz_ = mode.refresh_rate;

  w->holdLimit_ = std::max(options.holdLimit, std::chrono::milliseconds(0));
  PainterOptions po;
  po.paintThreads = queue->threads();
  po.queue = std::move(queue);
  if (w->raster_)
    w->painter_ = std::make_unique<Painter>(*w->raster_, *w->fonts_, po);
  else
    w->painter_ = std::make_unique<Painter>(w->renderer_, *w->fonts_, po);
  return w;
}

int Window::openAudio(void* window) {
  auto* w = static_cast<Window*>(window);
  w->audioOpened_ = std::make_unique<AudioOut>();
  w->audioReady_.store(true, std::memory_order_release);
  return 0;
}

void Window::takeAudio() {
  SDL_WaitThread(audioOpening_, nullptr);
  audioOpening_ = nullptr;
  audio_ = std::move(audioOpened_);
}

Window::~Window() {
  if (audioOpening_) takeAudio();
  audio_.reset();
  painter_.reset();
  fonts_.reset();
  raster_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // open() initialised the subsystem before this object existed
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::outputSize(int& w, int& h) const {
  w = h = 0;
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  } else if (showFrame_) {
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
    w = s->w;
    h = s->h;
  }
}

Viewport Window::viewport() const {
  int w = 0, h = 0;
  outputSize(w, h);
  return letterbox(w, h);
}

std::string Window::rendererName() const {
  if (raster_) return "software (" + threadCount(raster_->threads()) + ")";
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
  return info.name;
}

bool Window::pumpEvents(eng::World& world) {
  frameBegan_ = Painter::Clock::now();
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  outputSize(outW, outH);
  input_.setSizes(winW, winH, outW, outH);
  input_.tellWorld(world);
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
  fitChecks_ = 0;
  if (remembered_) {
    // SDL places the frame so that the window's own area lands where it is asked to
    SDL_SetWindowPosition(window_, remembered_->x, remembered_->y);
    windowed_ = *remembered_;
    eng::log("window: put back where it was left (" + std::to_string(windowed_.x) + ", " +
             std::to_string(windowed_.y) + ")");
    return;
  }
  // the frame is known: the window and its frame together fit the display
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  const ScreenRect r = fitWindow({usable.x, usable.y, usable.w, usable.h}, {top, left, bottom, right});
  SDL_SetWindowSize(window_, r.w, r.h);
  SDL_SetWindowPosition(window_, r.x, r.y);
  windowed_ = r;
  eng::log("window: fitted with its frame to the display (" + std::to_string(r.w) + "x" + std::to_string(r.h) + ")");
}

void Window::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on && !framed()) {
    // Full screen is the window manager's to grant: with none (or none yet) nobody
    // grows the window, and the picture of the whole screen was drawn into the
    // unchanged window. The window itself covers the display instead.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    fullscreen_ = coversDisplay_ = true;
    return;
  }
  if (coversDisplay_) {
    coversDisplay_ = false;
    SDL_SetWindowBordered(window_, SDL_TRUE);
  } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return;
  }
  fullscreen_ = on;
  if (!on) {
    // back to the window it was
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
}

bool Window::framed() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
         (top != 0 || left != 0 || bottom != 0 || right != 0);
}

bool Window::drawFrame(const eng::World& world) {
  if (!raster_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->draw(world, viewport());
    return true;
  }
  if (showFrame_) {
    int w = 0, h = 0;
    outputSize(w, h);
    if (w <= 0 || h <= 0) return false;
    spare_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    frameW_ = w;
    frameH_ = h;
    drawRaster(world, spare_.data(), w, h, w * 4);
    return true;
  }
  // a resized window has a new surface; SDL hands it out here
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s || s->w <= 0 || s->h <= 0) return false;
  // the frame is drawn right into the window's pixels when they are 32-bit RGB
  const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  uint32_t* px = static_cast<uint32_t*>(s->pixels);
  int pitch = s->pitch;
  if (!direct) {
    spare_.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    px = spare_.data();
    pitch = s->w * 4;
  }
  drawRaster(world, px, s->w, s->h, pitch);
  if (!direct)
    SDL_ConvertPixels(s->w, s->h, SDL_PIXELFORMAT_RGB888, spare_.data(), pitch, s->format->format, s->pixels, s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return true;
}

void Window::drawRaster(const eng::World& world, uint32_t* pixels, int width, int height, int pitchBytes) {
  raster_->begin(pixels, width, height, pitchBytes);
  painter_->draw(world, letterbox(width, height));
  raster_->end();
}

void Window::show() {
  if (showFrame_)
    showFrame_(spare_.data(), frameW_, frameH_);
  else if (raster_)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_RenderPresent(renderer_);
}

bool Window::showWhole() {
  shownLast_ = false;
  const auto now = Painter::Clock::now();
  if (painter_->missing() == 0) {
    holdingSince_.reset();
    holdSpent_ = false;
    return true;
  }
  if (holdSpent_) return true;
  if (!holdingSince_) holdingSince_ = now;
  if (now - *holdingSince_ < holdLimit_) return false;
  // still not whole: from now on the frames show as they come
  holdSpent_ = true;
  holdingSince_.reset();
  eng::log("window: showed a frame without " + std::to_string(painter_->missing()) + " pictures or texts after " +
           std::to_string(holdLimit_.count()) + " ms");
  return true;
}

void Window::render(const eng::World& world) {
  if (audioOpening_ && audioReady_.load(std::memory_order_acquire)) takeAudio();
  if (audio_) audio_->follow(world);
  // a picture still being painted, or texts to lay out, hold this frame only
  // briefly: counted from the frame's start (the game's frame comes first), with a
  // little time always left so that a busy game still sees them arrive
  const auto now = Painter::Clock::now();
  const auto began = frameBegan_ == Painter::Clock::time_point{} ? now : frameBegan_;
  painter_->setDeadline(std::max(began + kPaintWait, now + kLeastWait));
  frameBegan_ = {};
  shownLast_ = false;
  // a new scene, or new objects: their pictures are queued before they show
  if (world.sceneId() != preloadedScene_ || world.objects().size() != preloadedObjects_) {
    painter_->preload(world);
    preloadedScene_ = world.sceneId();
    preloadedObjects_ = world.objects().size();
  }
  if (drawFrame(world) && showWhole()) {
    show();
    ++framesShown_;
    shownLast_ = true;
    if (!presented_) {
      presented_ = true;
      eng::log("window: first frame shown");
    }
    // the first frame with every picture in it, and how long the frames until then
    // waited for pictures still being painted
    if (!shown_ && painter_->leftOut() == 0) {
      shown_ = true;
      const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(painter_->waited()).count();
      eng::log("window: first full frame shown (" + std::to_string(waited / 1000) + "." +
               std::to_string(waited / 100 % 10) + " ms waiting for pictures)");
    }
  }
  painter_->endFrame();
  last_ = &world;
}

std::vector<uint8_t> Window::readFrame(int& width, int& height) {
  width = height = 0;
  if (!last_) return {};
  // what was presented cannot be read back on every renderer: draw it again, with
  // every picture
  painter_->setDeadline(Painter::Clock::time_point::max());
  if (!drawFrame(*last_)) return {};
  int w = 0, h = 0;
  outputSize(w, h);
  if (w <= 0 || h <= 0) return {};
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  bool read = false;
  if (showFrame_) {
    read = w == frameW_ && h == frameH_ &&
           SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, spare_.data(), w * 4, SDL_PIXELFORMAT_RGB24, px.data(),
                             w * 3) == 0;
  } else if (raster_) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    read = s && SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGB24, px.data(),
                                  w * 3) == 0;
  } else {
    read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, px.data(), w * 3) == 0;
  }
  show();
  if (!read) return {};
  width = w;
  height = h;
  return px;
}

bool Window::screenshot(const std::string& pngPath) {
  int w = 0, h = 0;
  const std::vector<uint8_t> px = readFrame(w, h);
  return !px.empty() && writePng(pngPath, w, h, 3, px.data(), static_cast<size_t>(w) * 3);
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
  // a frame held back did not wait for the display either
  if ((vsynced() && shownLast_) || frameStart_ == 0) return;
  // no faster than the display shows
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
  const double rest = 1.0 / static_cast<double>(refreshHz_) - spent;
  if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
}

bool Window::screenshot(eng::World&, const std::string& path) { return screenshot(path); }

}  // namespace front
