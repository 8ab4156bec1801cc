// Text layout with SDL_ttf: lines measured, wrapped and aligned, glyphs and outline
// composed into two alpha-only pictures that the painter tints.
#include "sdl/TextCache.h"

#include <algorithm>
#include <vector>

namespace front {
namespace {

// One alpha channel being composed.
struct AlphaCanvas {
  int w = 0, h = 0;
  std::vector<uint8_t> a;
  AlphaCanvas(int width, int height) : w(width), h(height), a(static_cast<size_t>(width) * height, 0) {}
  // Takes the brighter of the two at every pixel: neighbouring lines may overlap.
  void stamp(SDL_Surface* s, int x0, int y0) {
    if (!s || s->format->BytesPerPixel != 4 || SDL_LockSurface(s) != 0) return;
    const uint32_t amask = s->format->Amask;
    const int ashift = s->format->Ashift;
    for (int y = 0; y < s->h; ++y) {
      const int ty = y0 + y;
      if (ty < 0 || ty >= h) continue;
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        const int tx = x0 + x;
        if (tx < 0 || tx >= w) continue;
        const auto v = static_cast<uint8_t>((row[x] & amask) >> ashift);
        uint8_t& d = a[static_cast<size_t>(ty) * w + tx];
        d = std::max(d, v);
      }
    }
    SDL_UnlockSurface(s);
  }
  SDL_Texture* texture(SDL_Renderer* r) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        row[x * 4 + 0] = 255;
        row[x * 4 + 1] = 255;
        row[x * 4 + 2] = 255;
        row[x * 4 + 3] = a[static_cast<size_t>(y) * w + x];
      }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
  }
};

int measure(TTF_Font* font, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache() { clear(); }

void TextCache::release(TextImage& image) {
  if (image.fill) SDL_DestroyTexture(image.fill);
  if (image.outline) SDL_DestroyTexture(image.outline);
  image = {};
}

void TextCache::clear() {
  for (auto& [owner, e] : entries_) release(e.image);
  entries_.clear();
}

const TextImage& TextCache::get(const void* owner, const TextKey& key) {
  auto [it, fresh] = entries_.try_emplace(owner);
  Entry& e = it->second;
  e.lastUsed = frame_;
  // A new owner at a freed owner's address with the same settings would get the
  // same pixels, so the address alone is a safe key.
  if (!fresh && e.key == key) return e.image;
  release(e.image);
  e.key = key;
  build(key, e.image);
  return e.image;
}

void TextCache::endFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kIdleFrames) {
      release(it->second.image);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextCache::build(const TextKey& key, TextImage& out) {
  ++renders_;
  out = {};
  if (key.text.empty() || key.pixelSize <= 0) return;
  TTF_Font* font = fonts_.get(key.bold, key.pixelSize, 0);
  if (!font) return;
  TTF_Font* outlineFont = key.outline > 0 ? fonts_.get(key.bold, key.pixelSize, key.outline) : nullptr;
  const std::vector<std::string> lines =
      wrapLines(key.text, key.wrapWidth, [font](const std::string& s) { return measure(font, s); });
  std::vector<int> widths;
  int maxW = 0;
  for (const auto& l : lines) {
    widths.push_back(measure(font, l));
    maxW = std::max(maxW, widths.back());
  }
  if (maxW <= 0) return;
  const int margin = outlineFont ? key.outline : 0;
  const int skip = TTF_FontLineSkip(font), fh = TTF_FontHeight(font);
  const int w = maxW + 2 * margin;
  const int h = static_cast<int>(lines.size() - 1) * skip + fh + 2 * margin;
  AlphaCanvas fill(w, h), outline(outlineFont ? w : 0, outlineFont ? h : 0);
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    int x = margin;
    if (key.align == eng::Align::Center) x += (maxW - widths[i]) / 2;
    if (key.align == eng::Align::Right) x += maxW - widths[i];
    const int y = margin + static_cast<int>(i) * skip;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white)) {
      fill.stamp(s, x, y);
      SDL_FreeSurface(s);
    }
    if (outlineFont)
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlineFont, lines[i].c_str(), white)) {
        outline.stamp(s, x - key.outline, y - key.outline);
        SDL_FreeSurface(s);
      }
  }
  out.width = w;
  out.height = h;
  out.margin = margin;
  out.fill = fill.texture(renderer_);
  if (outlineFont) out.outline = outline.texture(renderer_);
}

}  // namespace front
