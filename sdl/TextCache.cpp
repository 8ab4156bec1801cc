// Text layout with SDL_ttf: lines measured, wrapped and aligned, glyphs and outline
// kept as coverage masks, then coloured into one picture (glyphs over outline).
#include "sdl/TextCache.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace front {
namespace {

// Stamps a rendered line's alpha into a mask, keeping the brighter value where
// neighbouring lines overlap.
void stamp(std::vector<uint8_t>& mask, int w, int h, SDL_Surface* s, int x0, int y0) {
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
      uint8_t& d = mask[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
      d = std::max(d, v);
    }
  }
  SDL_UnlockSurface(s);
}

int measure(TTF_Font* font, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace

Rgba8 toRgba8(const eng::Color& c) noexcept {
  auto to8 = [](float v) -> uint32_t {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return (to8(c.r) << 24) | (to8(c.g) << 16) | (to8(c.b) << 8) | to8(c.a);
}

TextCache::TextCache(PainterTarget& target, Fonts& fonts) : target_(target), fonts_(fonts) {}

TextCache::~TextCache() { clear(); }

void TextCache::release(TextImage& image) { image = {}; }

size_t TextCache::bytes() const noexcept {
  size_t n = 0;
  for (const auto& [owner, e] : entries_)
    n += (e.image.picture ? e.image.picture->bytes() : 0) + e.fillMask.size() + e.outlineMask.size();
  return n;
}

void TextCache::clear() {
  for (auto& [owner, e] : entries_) release(e.image);
  entries_.clear();
}

const TextImage& TextCache::get(const void* owner, const TextKey& key, Rgba8 fill, Rgba8 outline, bool layOut,
                                bool* postponed) {
  auto [it, fresh] = entries_.try_emplace(owner);
  Entry& e = it->second;
  e.lastUsed = frame_;
  if (postponed) *postponed = false;
  // A new owner at a freed owner's address with the same settings would get the
  // same pixels, so the address alone is a safe key.
  if ((fresh || !(e.key == key)) && !layOut) {
    // the old picture stands in until there is time to lay the new one out
    if (postponed) *postponed = true;
    if (e.fill != fill || e.outline != outline) colour(e, fill, outline);
  } else if (fresh || !(e.key == key)) {
    e.key = key;
    build(e);
    colour(e, fill, outline);
  } else if ((e.fill != fill || e.outline != outline) && !fade(e, fill, outline)) {
    colour(e, fill, outline);
  }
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

void TextCache::build(Entry& e) {
  ++renders_;
  release(e.image);
  e.fillMask.clear();
  e.outlineMask.clear();
  const TextKey& key = e.key;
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
  e.fillMask.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (outlineFont) e.outlineMask.assign(e.fillMask.size(), 0);
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    int x = margin;
    if (key.align == eng::Align::Center) x += (maxW - widths[i]) / 2;
    if (key.align == eng::Align::Right) x += maxW - widths[i];
    const int y = margin + static_cast<int>(i) * skip;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white)) {
      stamp(e.fillMask, w, h, s, x, y);
      SDL_FreeSurface(s);
    }
    if (outlineFont)
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlineFont, lines[i].c_str(), white)) {
        // an outlined glyph is drawn `outline` pixels up and left of the plain one
        stamp(e.outlineMask, w, h, s, x - key.outline, y - key.outline);
        SDL_FreeSurface(s);
      }
  }
  e.image.picture = target_.makeDynamic(w, h);
  if (!e.image.picture) return;
  e.image.width = w;
  e.image.height = h;
  e.image.margin = margin;
}

bool TextCache::fade(Entry& e, Rgba8 fill, Rgba8 outline) {
  if (!e.image.picture) return false;
  const uint32_t pf = e.paintedFill & 255, po = e.paintedOutline & 255;
  const uint32_t fa = fill & 255, oa = outline & 255;
  // the same colours, and the picture at least as strong as asked for
  if ((fill | 255) != (e.paintedFill | 255) || (outline | 255) != (e.paintedOutline | 255)) return false;
  const uint32_t top = std::max(pf, po), want = std::max(fa, oa);
  if (top == 0 || want == 0 || want > top) return false;
  // the fill and the outline keep their share of each other, to within a step
  const int64_t apart = static_cast<int64_t>(pf * oa) - static_cast<int64_t>(po * fa);
  if (apart > static_cast<int64_t>(top) || -apart > static_cast<int64_t>(top)) return false;
  e.fill = fill;
  e.outline = outline;
  e.image.alpha = static_cast<uint8_t>((want * 255 + top / 2) / top);
  return true;
}

void TextCache::colour(Entry& e, Rgba8 fill, Rgba8 outline) {
  e.fill = fill;
  e.outline = outline;
  if (!e.image.picture) return;
  ++recolours_;
  // coloured at full strength and drawn at the alpha asked for, so that a text
  // fading in or out keeps this picture
  const uint32_t want = std::max(fill & 255, outline & 255);
  e.image.alpha = 255;
  if (want > 0 && want < 255) {
    auto stronger = [want](Rgba8 c) { return (c & ~255u) | (((c & 255) * 255 + want / 2) / want); };
    fill = stronger(fill);
    outline = stronger(outline);
    e.image.alpha = static_cast<uint8_t>(want);
  }
  e.paintedFill = fill;
  e.paintedOutline = outline;
  // a fading text is recoloured every frame: whole numbers, premultiplied, so no
  // pixel needs a division
  const uint32_t fr = fill >> 24, fg = (fill >> 16) & 255, fb = (fill >> 8) & 255, fa = fill & 255;
  const uint32_t orr = outline >> 24, og = (outline >> 16) & 255, ob = (outline >> 8) & 255, oa = outline & 255;
  const bool outlined = !e.outlineMask.empty();
  px_.resize(e.fillMask.size());
  for (size_t i = 0; i < px_.size(); ++i) {
    // the glyphs over their outline; most of a text's picture is neither
    const uint32_t m1 = e.fillMask[i], m0 = outlined ? e.outlineMask[i] : 0;
    if ((m1 | m0) == 0) {
      px_[i] = 0;
      continue;
    }
    const uint32_t a1 = (m1 * fa + 127) / 255;
    const uint32_t a0 = ((m0 * oa + 127) / 255 * (255 - a1) + 127) / 255;
    if (a1 + a0 == 0) {
      px_[i] = 0;
      continue;
    }
    const uint32_t r = (fr * a1 + orr * a0 + 127) / 255;
    const uint32_t g = (fg * a1 + og * a0 + 127) / 255;
    const uint32_t b = (fb * a1 + ob * a0 + 127) / 255;
    px_[i] = ((a1 + a0) << 24) | (r << 16) | (g << 8) | b;
  }
  // empty texels of a straight picture take the fill's colour, so smooth scaling
  // shows no dark fringe
  target_.update(*e.image.picture, px_.data(), (fr << 16) | (fg << 8) | fb);
}

}  // namespace front
