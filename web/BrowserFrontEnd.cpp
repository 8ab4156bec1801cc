// The canvas front end: the SDL window of the desktop, opened on the page's canvas.
#include "web/BrowserFrontEnd.h"

#include <emscripten.h>

#include <algorithm>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The WebGL renderer a canvas would get, unmasked where the browser tells it; empty
// when the browser refuses WebGL that is not fast (failIfMajorPerformanceCaveat:
// Chromium's answer when it would run on SwiftShader) or has none.
EM_JS(void, pi_probe_webgl, (char* out, int size), {
  var name = "";
  try {
    var c = document.createElement("canvas");
    var gl = c.getContext("webgl", {failIfMajorPerformanceCaveat: true});
    if (gl) {
      var info = gl.getExtension("WEBGL_debug_renderer_info");
      name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "WebGL");
      var lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
    }
  } catch (e) {
    name = "";
  }
  stringToUTF8(name, out, size);
});

// One frame of RGBA bytes onto the page's canvas through its 2D context; the view of
// the game's memory is made again only when the memory grew or the frame moved.
EM_JS(void, pi_put_frame, (const void* rgba, int w, int h), {
  var canvas = Module["canvas"];
  var s = Module.piFrame || (Module.piFrame = {});
  if (s.canvas !== canvas) {
    s.canvas = canvas;
    s.ctx = canvas.getContext("2d", {alpha: false});
    s.image = null;
  }
  if (!s.ctx) return;
  if (!s.image || s.buffer !== HEAPU8.buffer || s.at !== rgba || s.w !== w || s.h !== h) {
    s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
    s.buffer = HEAPU8.buffer;
    s.at = rgba;
    s.w = w;
    s.h = h;
  }
  s.ctx.putImageData(s.image, 0, 0);
});

// Counts the frames the page showed, and those that lacked `missing` pictures or
// texts, in Module.piFrames for the page's tests.
EM_JS(void, pi_note_frame, (int missing), {
  var f = Module.piFrames || (Module.piFrames = {shown: 0, lacking: 0, lastLacking: 0});
  f.shown += 1;
  if (missing > 0) {
    f.lacking += 1;
    f.lastLacking = missing;
  }
});

// Whether the page's main pointer is a finger (a phone, a tablet): the game then
// asks for a tap until a mouse is used.
EM_JS(int, pi_coarse_pointer, (), {
  try {
    return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

namespace web {

void toCanvasBytes(const uint32_t* rgb, uint32_t* rgba, size_t count) noexcept {
  size_t i = 0;
#if defined(__wasm_simd128__)
  const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    const v128_t v = wasm_v128_load(rgb + i);
    wasm_v128_store(rgba + i, wasm_v128_or(wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15),
                                           opaque));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t p = rgb[i];
    rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
  }
}

std::unique_ptr<BrowserFrontEnd> BrowserFrontEnd::open(front::RendererChoice renderer, std::string* error,
                                                      std::chrono::milliseconds holdLimit) {
  std::unique_ptr<BrowserFrontEnd> page(new BrowserFrontEnd());
  if (renderer == front::RendererChoice::Auto) {
    // WebGL on the CPU (headless browsers, machines without a GPU driver) draws the
    // busy field slower than the game's own renderer does in one thread
    char name[256] = {};
    pi_probe_webgl(name, sizeof name);
    if (name[0] == 0) {
      renderer = front::RendererChoice::Software;
      page->reason_ = "no fast WebGL";
    } else if (front::isSoftwareGl(name)) {
      renderer = front::RendererChoice::Software;
      page->reason_ = std::string("WebGL runs on the CPU (") + name + ")";
    } else {
      renderer = front::RendererChoice::Gl;
      page->reason_ = std::string("WebGL on ") + name;
    }
  } else {
    page->reason_ = "asked for";
  }
  front::WindowOptions wo;
  wo.title = "플래닛 아이들 - Planet Idle";
  wo.renderer = renderer;
  wo.holdLimit = holdLimit;
  // SDL's sound in the page mixes on the main thread (a deprecated script processor)
  wo.audio = false;
  BrowserFrontEnd* self = page.get();
  if (renderer == front::RendererChoice::Software)
    wo.showFrame = [self](const uint32_t* px, int w, int h) { self->showFrame(px, w, h); };
  // the page's canvas takes its size from the page; SDL follows it
  page->window_ = front::Window::open(wo, error);
  if (!page->window_) return nullptr;
  page->sound_ = std::make_unique<WorkletAudio>();
  page->window_->setStartPointer(pi_coarse_pointer() != 0 ? eng::Pointer::Touch : eng::Pointer::Mouse);
  return page;
}

void BrowserFrontEnd::showFrame(const uint32_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  canvasBytes_.resize(n);
  toCanvasBytes(pixels, canvasBytes_.data(), n);
  pi_put_frame(canvasBytes_.data(), width, height);
}

bool BrowserFrontEnd::cssPerPixel(float& kx, float& ky) const {
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_->sdlWindow(), &winW, &winH);
  // the canvas's own pixels, on either renderer
  SDL_GetWindowSizeInPixels(window_->sdlWindow(), &outW, &outH);
  const bool known = winW > 0 && winH > 0 && outW > 0 && outH > 0;
  kx = known ? static_cast<float>(winW) / static_cast<float>(outW) : 1.0f;
  ky = known ? static_cast<float>(winH) / static_cast<float>(outH) : 1.0f;
  return known;
}

float BrowserFrontEnd::canvasDpi() const {
  float kx = 1, ky = 1;
  const bool known = cssPerPixel(kx, ky);
  const front::Viewport vp = window_->viewport();
  if (!known || vp.w <= 0) return 160;
  // the picture's width in CSS pixels
  const float cssWidth = static_cast<float>(vp.w) * kx;
  return std::clamp(96.0f * front::kReferenceWidth / cssWidth, 20.0f, 2000.0f);
}

BrowserFrontEnd::PageBox BrowserFrontEnd::onPage(const eng::RectTransform::Box& box) const {
  float kx = 1, ky = 1;
  cssPerPixel(kx, ky);
  const front::Viewport vp = window_->viewport();
  // canvas y grows upwards, the page's downwards
  const eng::Vec2 topLeft = vp.toPixels({box.x0, box.y1});
  const eng::Vec2 bottomRight = vp.toPixels({box.x1, box.y0});
  return PageBox{topLeft.x * kx, topLeft.y * ky, (bottomRight.x - topLeft.x) * kx, (bottomRight.y - topLeft.y) * ky};
}

bool BrowserFrontEnd::pumpInput(eng::World& world) {
  world.screenDpi = canvasDpi();
  return window_->pumpEvents(world);
}

void BrowserFrontEnd::present(eng::World& world) {
  sound_->play(world);
  window_->render(world);
  if (!window_->shownLast()) return;
  // what the page's tests read: frames shown, and those shown with a picture or a
  // text missing (the screen held the frame before as long as it could)
  const int missing = window_->painter().missing();
  pi_note_frame(missing);
}

bool BrowserFrontEnd::screenshot(eng::World& world, const std::string& path) {
  return window_->screenshot(world, path);
}

}  // namespace web
