// Drawing the object tree: sprite textures painted once per key, world sprites
// through the camera, UI widgets in canvas order with scroll clipping, button states
// and cached texts.
#include "sdl/Painter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/Animation.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "sdl/Raster.h"

namespace front {
namespace {

using eng::Color;

uint8_t to8(float v) noexcept {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Color times(const Color& a, const Color& b) noexcept { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Towards grey by k (0 keeps the colour, 1 is its luminance).
Color desaturated(const Color& c, float k) noexcept {
  if (k <= 0.0f) return c;
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {c.r + (l - c.r) * k, c.g + (l - c.g) * k, c.b + (l - c.b) * k, c.a};
}

void modulate(SDL_Texture* t, const Color& c) {
  SDL_SetTextureColorMod(t, to8(c.r), to8(c.g), to8(c.b));
  SDL_SetTextureAlphaMod(t, to8(c.a));
}

// SDL turns clockwise on a y-down screen; the engine turns counter-clockwise, y up.
float sdlAngle(float engineDegrees) noexcept {
  float a = -std::fmod(engineDegrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

// A static texture of a painted picture, in the layout SDL's software blitter
// handles fastest (that of the window surface).
SDL_Texture* makeTexture(SDL_Renderer* r, const Pixmap& pm) {
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pm.width, pm.height);
  if (!tex) return nullptr;
  std::vector<uint32_t> argb(static_cast<size_t>(pm.width) * static_cast<size_t>(pm.height));
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint8_t* p = &pm.rgba[i * 4];
    argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  SDL_UpdateTexture(tex, nullptr, argb.data(), pm.width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

bool underCanvas(const eng::GameObject* o) {
  for (const eng::GameObject* p = o->parent(); p; p = p->parent())
    if (p->getComponent<eng::Canvas>()) return true;
  return false;
}

// Draws `tex` (the part `src` of it, in texels) turned by `engineDegrees` about the
// point `pivot` of the pixel rectangle `dst`, as two textured triangles: SDL's
// software renderer draws those directly, where a turned copy would build a turned
// picture first on every call. Vertex colours carry the tint (geometry ignores the
// texture's colour modulation).
void drawTurned(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const SDL_FRect& dst,
                SDL_FPoint pivot, float engineDegrees, bool flipX, bool flipY, const Color& tint) {
  const float rad = engineDegrees * 0.0174532924f;
  const float c = std::cos(rad), sn = std::sin(rad);
  const float px = dst.x + pivot.x, py = dst.y + pivot.y;
  float u0 = static_cast<float>(src.x) / static_cast<float>(texW);
  float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texW);
  float v0 = static_cast<float>(src.y) / static_cast<float>(texH);
  float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texH);
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  const SDL_Color col{to8(tint.r), to8(tint.g), to8(tint.b), to8(tint.a)};
  // corners relative to the pivot, y down; a turn counter-clockwise on a y-up
  // screen is clockwise in these coordinates
  const float xs[4] = {dst.x - px, dst.x + dst.w - px, dst.x + dst.w - px, dst.x - px};
  const float ys[4] = {dst.y - py, dst.y - py, dst.y + dst.h - py, dst.y + dst.h - py};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {px + xs[i] * c + ys[i] * sn, py - xs[i] * sn + ys[i] * c};
    v[i].color = col;
    v[i].tex_coord = {us[i], vs[i]};
  }
  static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(r, tex, v, 4, kQuad, 6);
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), texts_(renderer, fonts) {}

Painter::~Painter() {
  texts_.clear();
  for (auto& [k, t] : sprites_)
    if (t) SDL_DestroyTexture(t);
  for (auto& [k, t] : discs_)
    if (t) SDL_DestroyTexture(t);
}

namespace {
// The cache key of a description; one without a key is known by its address.
std::string keyOf(const eng::SpriteDesc& desc) {
  return desc.key.empty() ? "#" + std::to_string(reinterpret_cast<uintptr_t>(&desc)) : desc.key;
}
}  // namespace

SDL_Texture* Painter::adopt(const std::string& key, const eng::SpriteDesc& desc, const Pixmap& pm) {
  ++spritesPainted_;
  SDL_Texture* tex = makeTexture(renderer_, pm);
  if (tex && isAdditive(desc)) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
  // kept even when null, so a picture that cannot be made is not painted every frame
  sprites_[key] = tex;
  return tex;
}

SDL_Texture* Painter::texture(const eng::SpriteDesc& desc) {
  // looked up for every sprite drawn: by the key itself, no copy
  if (!desc.key.empty()) {
    if (auto it = sprites_.find(desc.key); it != sprites_.end()) return it->second;
    return adopt(desc.key, desc, paintSprite(desc));
  }
  const std::string key = keyOf(desc);
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
  return adopt(key, desc, paintSprite(desc));
}

void Painter::preload(const eng::World& world) {
  std::vector<std::pair<std::string, const eng::SpriteDesc*>> todo;
  std::unordered_set<std::string> queued;
  auto want = [&](const eng::Sprite& s) {
    if (!s) return;
    if (!s->key.empty() && sprites_.count(s->key)) return;
    std::string key = keyOf(*s);
    if (sprites_.count(key) || !queued.insert(key).second) return;
    todo.emplace_back(std::move(key), s.get());
  };
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed()) continue;
    if (auto* sr = o->getComponent<eng::SpriteRenderer>()) want(sr->sprite);
    if (auto* img = o->getComponent<eng::Image>()) want(img->sprite);
    if (auto* an = o->getComponent<eng::Animator>())
      for (const auto& clip : an->clips)
        for (const auto& f : clip.frames) want(f.sprite);
  }
  if (todo.empty()) return;
  // painting is pure work on the descriptions: spread it over a few threads, then
  // make the textures here, where the renderer lives
  std::vector<Pixmap> painted(todo.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < todo.size(); i = next++) painted[i] = paintSprite(*todo[i].second);
  };
  const size_t helpers = std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1, todo.size() - 1);
  std::vector<std::thread> pool;
  for (size_t k = 0; k < helpers; ++k) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  for (size_t i = 0; i < todo.size(); ++i) adopt(todo[i].first, *todo[i].second, painted[i]);
}

SDL_Texture* Painter::disc(int radius) {
  if (auto it = discs_.find(radius); it != discs_.end()) return it->second;
  if (discs_.size() >= 128) {
    for (auto& [k, t] : discs_)
      if (t) SDL_DestroyTexture(t);
    discs_.clear();
  }
  eng::SpriteDesc d;
  d.width = d.height = radius * 2;
  eng::Shape c;
  c.kind = eng::ShapeKind::Circle;
  c.r = static_cast<float>(radius);
  d.shapes.push_back(c);
  SDL_Texture* tex = makeTexture(renderer_, paintSprite(d));
  // corners are drawn at their own size: no smoothing that could blur the seams
  if (tex) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  discs_[radius] = tex;
  return tex;
}

void Painter::setClip(const SDL_Rect& r) {
  if (clipSet_ && r.x == currentClip_.x && r.y == currentClip_.y && r.w == currentClip_.w && r.h == currentClip_.h)
    return;
  SDL_RenderSetClipRect(renderer_, &r);
  currentClip_ = r;
  clipSet_ = true;
}

Painter::FRect Painter::toPixels(const eng::RectTransform::Box& b, const Affine& a) const noexcept {
  const eng::Vec2 tl = vp_.toPixels({b.x0, b.y1});
  const eng::Vec2 br = vp_.toPixels({b.x1, b.y0});
  return {a.x(tl.x), a.y(tl.y), a.x(br.x), a.y(br.y)};
}

void Painter::draw(const eng::World& world, const Viewport& viewport) {
  vp_ = viewport;
  if (vp_.w <= 0 || vp_.h <= 0) return;
  clipSet_ = false;
  drawWorld(world);

  std::vector<const eng::Canvas*> canvases;
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* c = o->getComponent<eng::Canvas>();
    // a canvas inside another draws in its parent's order, as part of it
    if (c && c->enabled() && !underCanvas(o)) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const eng::Canvas* a, const eng::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  Context root;
  root.clip = {vp_.x, vp_.y, vp_.w, vp_.h};
  for (const eng::Canvas* c : canvases) drawNode(c->gameObject(), root);
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipSet_ = false;
}

void Painter::drawWorld(const eng::World& world) {
  struct Item {
    const eng::GameObject* obj;
    const eng::SpriteRenderer* sr;
  };
  std::vector<Item> items;
  items.reserve(world.objects().size());
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* sr = o->getComponent<eng::SpriteRenderer>();
    if (sr && sr->enabled() && sr->sprite && sr->color.a > 0.0f) items.push_back({o, sr});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.sr->sortingOrder < b.sr->sortingOrder; });

  const eng::Camera& cam = world.camera;
  if (!(cam.screenWidth > 0.0f) || !(cam.screenHeight > 0.0f) || !(cam.orthoSize > 0.0f)) return;
  const float sx = static_cast<float>(vp_.w) / cam.screenWidth;
  const float sy = static_cast<float>(vp_.h) / cam.screenHeight;
  const float pxPerUnit = cam.screenHeight / (2.0f * cam.orthoSize) * sy;
  setClip({vp_.x, vp_.y, vp_.w, vp_.h});
  const float left = static_cast<float>(vp_.x), top = static_cast<float>(vp_.y);
  const float right = left + static_cast<float>(vp_.w), bottom = top + static_cast<float>(vp_.h);
  for (const Item& it : items) {
    const eng::SpriteDesc& d = *it.sr->sprite;
    SDL_Texture* tex = texture(d);
    if (!tex) continue;
    const eng::Vec2 sc = it.obj->worldScale();
    const eng::Vec2 s = cam.worldToScreen(it.obj->worldPosition());
    const float cx = left + s.x * sx, cy = top + (cam.screenHeight - s.y) * sy;
    const float ppu = d.pixelsPerUnit > 0.0f ? d.pixelsPerUnit : 100.0f;
    const float w = static_cast<float>(d.width) / ppu * std::fabs(sc.x) * pxPerUnit;
    const float h = static_cast<float>(d.height) / ppu * std::fabs(sc.y) * pxPerUnit;
    if (!(w > 0.01f) || !(h > 0.01f)) continue;
    // off screen whatever its turn
    const float reach = 0.5f * std::sqrt(w * w + h * h);
    if (cx + reach < left || cx - reach > right || cy + reach < top || cy - reach > bottom) continue;
    const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    const bool flipX = it.sr->flipX != (sc.x < 0.0f), flipY = sc.y < 0.0f;
    const float angle = sdlAngle(it.obj->worldRotationZ());
    if (!flipX && !flipY && std::fabs(angle) < 0.01f) {
      modulate(tex, it.sr->color);
      SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    } else {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      drawTurned(renderer_, tex, {0, 0, tw, th}, tw, th, dst, {w * 0.5f, h * 0.5f}, -angle, flipX, flipY,
                 it.sr->color);
    }
  }
}

void Painter::drawNode(const eng::GameObject* o, const Context& ctx) {
  if (o->destroyed() || !o->activeSelf()) return;
  Context self = ctx;
  Color tint{1, 1, 1, 1};
  const auto* rt = o->getComponent<eng::RectTransform>();
  bool disabledButton = false;
  if (const auto* b = o->getComponent<eng::Button>(); b && b->enabled()) {
    if (!b->interactable) {
      // greyed and dimmed, its label too, so it plainly cannot be pressed
      tint = b->disabledTint;
      self.desaturate = std::max(self.desaturate, 0.6f);
      disabledButton = true;
    } else if (b->pressed()) {
      // darker and pushed in: the whole button shrinks a little about its centre
      tint = b->pressedTint;
      if (rt) {
        const FRect r = toPixels(rt->canvasBox(), {});
        const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
        constexpr float kShrink = 0.94f;
        const Affine& a = ctx.affine;
        self.affine = {a.a * kShrink, a.a * cx * (1.0f - kShrink) + a.bx, a.a * cy * (1.0f - kShrink) + a.by};
      }
    } else {
      tint = b->normalTint;
    }
  }
  if (const auto* img = o->getComponent<eng::Image>(); img && img->enabled()) drawImage(o, *img, tint, self);
  if (const auto* sl = o->getComponent<eng::Slider>(); sl && sl->enabled()) drawSlider(o, *sl, self);
  Context kids = self;
  if (disabledButton) kids.mul = times(kids.mul, {0.75f, 0.75f, 0.75f, 0.85f});
  if (const auto* t = o->getComponent<eng::Text>(); t && t->enabled()) drawText(o, *t, kids);
  if (const auto* sr = o->getComponent<eng::ScrollRect>(); sr && sr->enabled() && rt) {
    const FRect r = toPixels(rt->canvasBox(), self.affine);
    const SDL_Rect view{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(r.y0)),
                        static_cast<int>(std::ceil(r.x1) - std::floor(r.x0)),
                        static_cast<int>(std::ceil(r.y1) - std::floor(r.y0))};
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&kids.clip, &view, &both)) return;
    kids.clip = both;
  }
  for (const eng::GameObject* ch : o->children()) drawNode(ch, kids);
}

void Painter::drawImage(const eng::GameObject* o, const eng::Image& img, Color tint, const Context& ctx) {
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (!rt) return;
  const Color c = desaturated(times(times(img.color, tint), ctx.mul), ctx.desaturate);
  if (!(c.a > 0.0f)) return;
  const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
  if (!(fill > 0.0f)) return;
  const FRect r = toPixels(rt->canvasBox(), ctx.affine);
  if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return;
  setClip(ctx.clip);
  if (!img.sprite) {
    const float radius = img.cornerRadius * vp_.scaleY() * ctx.affine.a;
    if (fill < 1.0f) {
      const SDL_Rect part{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(r.y0)),
                          static_cast<int>(std::lround((r.x1 - r.x0) * fill)),
                          static_cast<int>(std::ceil(r.y1) - std::floor(r.y0))};
      SDL_Rect both{0, 0, 0, 0};
      if (!SDL_IntersectRect(&ctx.clip, &part, &both)) return;
      setClip(both);
    }
    drawPanel(r, radius, c);
    return;
  }
  SDL_Texture* tex = texture(*img.sprite);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  FRect dst = r;
  if (img.preserveAspect) {
    const float bw = r.x1 - r.x0, bh = r.y1 - r.y0;
    const float k = std::min(bw / static_cast<float>(tw), bh / static_cast<float>(th));
    const float w = static_cast<float>(tw) * k, h = static_cast<float>(th) * k;
    dst = {r.x0 + (bw - w) * 0.5f, r.y0 + (bh - h) * 0.5f, r.x0 + (bw + w) * 0.5f, r.y0 + (bh + h) * 0.5f};
  }
  SDL_Rect src{0, 0, tw, th};
  if (fill < 1.0f) {
    src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
    dst.x1 = dst.x0 + (dst.x1 - dst.x0) * fill;
  }
  const SDL_FRect d{dst.x0, dst.y0, dst.x1 - dst.x0, dst.y1 - dst.y0};
  const eng::Vec2 sc = o->worldScale();
  const float angle = sdlAngle(o->worldRotationZ());
  if (sc.x >= 0.0f && sc.y >= 0.0f && std::fabs(angle) < 0.01f) {
    modulate(tex, c);
    SDL_RenderCopyF(renderer_, tex, &src, &d);
    return;
  }
  // turns about the rectangle's pivot
  const SDL_FPoint pivot{r.x0 + (r.x1 - r.x0) * rt->pivot.x - d.x, r.y0 + (r.y1 - r.y0) * (1.0f - rt->pivot.y) - d.y};
  drawTurned(renderer_, tex, src, tw, th, d, pivot, -angle, sc.x < 0.0f, sc.y < 0.0f, c);
}

void Painter::drawSlider(const eng::GameObject* o, const eng::Slider& s, const Context& ctx) {
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (!rt) return;
  const FRect r = toPixels(rt->canvasBox(), ctx.affine);
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  setClip(ctx.clip);
  const float radius = std::min(w, h) * 0.5f;
  drawPanel(r, radius, desaturated(times(s.backColor, ctx.mul), ctx.desaturate));
  const float n = s.normalized();
  if (!(n > 0.0f)) return;
  // the fill sits inside the track
  const float inset = std::min(3.0f, h * 0.18f);
  const FRect f{r.x0 + inset, r.y0 + inset, r.x0 + inset + (w - 2.0f * inset) * n, r.y1 - inset};
  if (f.x1 - f.x0 < 0.5f) return;
  drawPanel(f, std::min(f.x1 - f.x0, f.y1 - f.y0) * 0.5f, desaturated(times(s.fillColor, ctx.mul), ctx.desaturate));
}

void Painter::drawText(const eng::GameObject* o, const eng::Text& t, const Context& ctx) {
  if (t.text.empty()) return;
  const Color c = desaturated(times(t.color, ctx.mul), ctx.desaturate);
  if (!(c.a > 0.0f)) return;
  const float k = vp_.scaleY();
  TextKey key;
  key.pixelSize = static_cast<int>(std::lround(std::clamp(t.fontSize * k, 0.0f, 512.0f)));
  if (key.pixelSize < 1) return;
  key.text = t.text;
  key.bold = t.bold;
  key.align = t.align;
  if (t.outline && t.outlineWidth > 0.0f && t.outlineColor.a > 0.0f)
    key.outline = std::max(1, static_cast<int>(std::lround(std::min(t.outlineWidth * k, 64.0f))));
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (rt) key.wrapWidth = std::max(0, static_cast<int>(std::floor(rt->size.x * k)));
  Color oc = desaturated(times(t.outlineColor, ctx.mul), ctx.desaturate);
  // the outline fades with its text
  oc.a *= c.a;
  const TextImage& img = texts_.get(&t, key, toRgba8(c), key.outline > 0 ? toRgba8(oc) : 0);
  if (img.empty()) return;

  const eng::Vec2 sc = o->worldScale();
  const float fx = std::fabs(sc.x) * ctx.affine.a, fy = std::fabs(sc.y) * ctx.affine.a;
  const float w = static_cast<float>(img.width) * fx, h = static_cast<float>(img.height) * fy;
  const float m = static_cast<float>(img.margin) * fx;
  FRect r{};
  if (rt) {
    r = toPixels(rt->canvasBox(), ctx.affine);
  } else {
    const eng::Vec3 p = o->worldPosition();
    const eng::Vec2 px = vp_.toPixels({p.x, p.y});
    r = {ctx.affine.x(px.x), ctx.affine.y(px.y), ctx.affine.x(px.x), ctx.affine.y(px.y)};
  }
  float x = (r.x0 + r.x1) * 0.5f - w * 0.5f;
  if (t.align == eng::Align::Left) x = r.x0 - m;
  if (t.align == eng::Align::Right) x = r.x1 - w + m;
  float y = (r.y0 + r.y1) * 0.5f - h * 0.5f;
  // unscaled text lands on whole pixels and stays sharp
  if (std::fabs(fx - 1.0f) < 1e-3f && std::fabs(fy - 1.0f) < 1e-3f) {
    x = std::round(x);
    y = std::round(y);
  }
  setClip(ctx.clip);
  const SDL_FRect d{x, y, w, h};
  const float angle = sdlAngle(o->worldRotationZ());
  const SDL_FPoint centre{(r.x0 + r.x1) * 0.5f - x, (r.y0 + r.y1) * 0.5f - y};
  if (std::fabs(angle) < 0.01f)
    SDL_RenderCopyF(renderer_, img.texture, nullptr, &d);
  else
    drawTurned(renderer_, img.texture, {0, 0, img.width, img.height}, img.width, img.height, d, centre, -angle, false,
               false, {1, 1, 1, 1});
}

void Painter::drawPanel(const FRect& r, float radius, Color c) {
  const int x0 = static_cast<int>(std::lround(r.x0)), y0 = static_cast<int>(std::lround(r.y0));
  const int x1 = static_cast<int>(std::lround(r.x1)), y1 = static_cast<int>(std::lround(r.y1));
  const int w = x1 - x0, h = y1 - y0;
  const uint8_t a = to8(c.a);
  if (w <= 0 || h <= 0 || a == 0) return;
  int R = static_cast<int>(std::lround(std::max(0.0f, radius)));
  R = std::min({R, w / 2, h / 2, 1024});
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, to8(c.r), to8(c.g), to8(c.b), a);
  SDL_Texture* corner = R > 0 ? disc(R) : nullptr;
  if (!corner) {
    const SDL_Rect all{x0, y0, w, h};
    SDL_RenderFillRect(renderer_, &all);
    return;
  }
  // four quarter discs in the corners, three rectangles between them
  modulate(corner, c);
  const SDL_Rect q[4] = {{0, 0, R, R}, {R, 0, R, R}, {0, R, R, R}, {R, R, R, R}};
  const SDL_Rect at[4] = {{x0, y0, R, R}, {x1 - R, y0, R, R}, {x0, y1 - R, R, R}, {x1 - R, y1 - R, R, R}};
  for (int i = 0; i < 4; ++i) SDL_RenderCopy(renderer_, corner, &q[i], &at[i]);
  if (w - 2 * R > 0) {
    const SDL_Rect topBand{x0 + R, y0, w - 2 * R, R};
    const SDL_Rect bottomBand{x0 + R, y1 - R, w - 2 * R, R};
    SDL_RenderFillRect(renderer_, &topBand);
    SDL_RenderFillRect(renderer_, &bottomBand);
  }
  if (h - 2 * R > 0) {
    const SDL_Rect middle{x0, y0 + R, w, h - 2 * R};
    SDL_RenderFillRect(renderer_, &middle);
  }
}

}  // namespace front
