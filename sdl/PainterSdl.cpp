// Painting through an SDL_Renderer: pictures uploaded in the byte order they were
// painted in, opaque pictures drawn without blending, texts premultiplied where the
// renderer can blend them so, turned pictures as textured quads that carry the tint
// in their vertex colours.
#include "sdl/PainterSdl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace front {
namespace {

// Premultiplied colour over what is behind: a renderer that offers it (OpenGL does)
// takes a text's premultiplied pixels as they are.
const SDL_BlendMode kPremultiplied =
    SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);

class SdlPicture final : public Picture {
 public:
  SdlPicture(SDL_Texture* texture, int width, int height, PictureStyle style, const RasterBox& content, bool opaque,
             bool premultiplied)
      : Picture(width, height, style, content), texture_(texture), opaque_(opaque), premultiplied_(premultiplied) {}
  ~SdlPicture() override { SDL_DestroyTexture(texture_); }
  [[nodiscard]] size_t bytes() const noexcept override {
    return static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4;
  }
  [[nodiscard]] SDL_Texture* texture() const noexcept { return texture_; }
  [[nodiscard]] bool opaque() const noexcept { return opaque_; }
  // Its texels are premultiplied (drawn with kPremultiplied), else straight.
  [[nodiscard]] bool premultiplied() const noexcept { return premultiplied_; }

 private:
  SDL_Texture* texture_;
  bool opaque_;
  bool premultiplied_;
};

const SdlPicture& own(const Picture& p) { return static_cast<const SdlPicture&>(p); }

SDL_BlendMode blendOf(const SdlPicture& p, SDL_Color tint) {
  if (p.style().additive) return SDL_BLENDMODE_ADD;
  if (p.premultiplied()) return kPremultiplied;
  // an opaque picture at full alpha covers what is behind: no blending needed
  return p.opaque() && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// A tint for premultiplied texels: its alpha scales the colour too.
SDL_Color tintFor(const SdlPicture& p, SDL_Color tint) {
  if (!p.premultiplied() || tint.a == 255) return tint;
  auto k = [a = tint.a](uint8_t c) { return static_cast<uint8_t>((c * a + 127) / 255); };
  return {k(tint.r), k(tint.g), k(tint.b), tint.a};
}

void prepare(const SdlPicture& p, SDL_Color tint0) {
  const SDL_Color tint = tintFor(p, tint0);
  SDL_SetTextureBlendMode(p.texture(), blendOf(p, tint));
  SDL_SetTextureColorMod(p.texture(), tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(p.texture(), tint.a);
}

SDL_Texture* newTexture(SDL_Renderer* r, int width, int height, int access, Uint32 format, PictureStyle style) {
  SDL_Texture* tex = SDL_CreateTexture(r, format, access, width, height);
  if (!tex) return nullptr;
  SDL_SetTextureScaleMode(tex, style.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(tex, style.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  return tex;
}

}  // namespace

std::unique_ptr<Picture> SdlTarget::makePicture(PaintedPixels&& px, PictureStyle style) {
  if (px.width <= 0 || px.height <= 0 || !px.words) return nullptr;
  // straight RGBA bytes go up as they are
  SDL_Texture* tex = newTexture(renderer_, px.width, px.height, SDL_TEXTUREACCESS_STATIC, SDL_PIXELFORMAT_RGBA32, style);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, px.words.get(), static_cast<int>(px.stride * 4));
  return std::make_unique<SdlPicture>(tex, px.width, px.height, style, px.coverage.content, px.coverage.opaque, false);
}

std::unique_ptr<Picture> SdlTarget::makeDynamic(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Texture* tex = newTexture(renderer_, width, height, SDL_TEXTUREACCESS_STREAMING, SDL_PIXELFORMAT_ARGB8888, {});
  if (!tex) return nullptr;
  // texts change often: where the renderer blends premultiplied colour they go up
  // as they are painted, else they are made straight on every change
  const bool premultiplied = SDL_SetTextureBlendMode(tex, kPremultiplied) == 0;
  return std::make_unique<SdlPicture>(tex, width, height, PictureStyle{}, RasterBox{0, 0, width, height}, false,
                                      premultiplied);
}

void SdlTarget::update(Picture& picture, const uint32_t* premultiplied, uint32_t emptyRgb) {
  if (own(picture).premultiplied()) {
    SDL_UpdateTexture(own(picture).texture(), nullptr, premultiplied, picture.width() * 4);
    return;
  }
  // SDL's own blending takes straight colour
  const size_t n = static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height());
  straight_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = premultiplied[i], a = p >> 24;
    if (a == 0) {
      straight_[i] = emptyRgb & 0xFFFFFFu;
      continue;
    }
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    straight_[i] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
  }
  SDL_UpdateTexture(own(picture).texture(), nullptr, straight_.data(), picture.width() * 4);
}

void SdlTarget::setClip(const SDL_Rect& clip) { SDL_RenderSetClipRect(renderer_, &clip); }

void SdlTarget::clearClip() { SDL_RenderSetClipRect(renderer_, nullptr); }

void SdlTarget::fill(const SDL_Rect& area, SDL_Color c) {
  SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRect(renderer_, &area);
}

void SdlTarget::draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) {
  const SdlPicture& p = own(picture);
  prepare(p, tint);
  SDL_RenderCopyF(renderer_, p.texture(), &src, &dst);
}

void SdlTarget::drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot,
                           float degrees, bool flipX, bool flipY, SDL_Color tint) {
  const SdlPicture& p = own(picture);
  // geometry ignores the texture's colour modulation: the vertices carry the tint
  prepare(p, {255, 255, 255, 255});
  tint = tintFor(p, tint);
  SDL_SetTextureBlendMode(p.texture(), blendOf(p, tint));
  const float rad = degrees * 0.0174532924f;
  const float c = std::cos(rad), sn = std::sin(rad);
  const float px = dst.x + pivot.x, py = dst.y + pivot.y;
  const auto texW = static_cast<float>(picture.width()), texH = static_cast<float>(picture.height());
  float u0 = static_cast<float>(src.x) / texW, u1 = static_cast<float>(src.x + src.w) / texW;
  float v0 = static_cast<float>(src.y) / texH, v1 = static_cast<float>(src.y + src.h) / texH;
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  // corners relative to the pivot, y down; a turn counter-clockwise on a y-up
  // screen is clockwise in these coordinates
  const float xs[4] = {dst.x - px, dst.x + dst.w - px, dst.x + dst.w - px, dst.x - px};
  const float ys[4] = {dst.y - py, dst.y - py, dst.y + dst.h - py, dst.y + dst.h - py};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {px + xs[i] * c + ys[i] * sn, py - xs[i] * sn + ys[i] * c};
    v[i].color = tint;
    v[i].tex_coord = {us[i], vs[i]};
  }
  static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
  SDL_RenderGeometry(renderer_, p.texture(), v, 4, kQuad, 6);
}

}  // namespace front
