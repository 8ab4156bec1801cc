// The open fonts by size and outline.
#include "sdl/Fonts.h"

#include <algorithm>
#include <utility>

namespace front {

Fonts::Fonts() : Fonts(findKoreanFont(false), findKoreanFont(true)) {}

Fonts::Fonts(FontFile regular, FontFile bold) : regular_(std::move(regular)), bold_(std::move(bold)) {
  ttfReady_ = TTF_Init() == 0;
  if (bold_.empty() || (bold_.path == regular_.path && bold_.index == regular_.index)) {
    bold_ = regular_;
    synthBold_ = true;
  }
}

Fonts::~Fonts() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  open_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* Fonts::get(bool bold, int pixelSize, int outline) {
  if (!available()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  outline = std::clamp(outline, 0, 64);
  const auto key = std::make_tuple(bold, pixelSize, outline);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  // texts come in a handful of sizes; a flood of them (a window being resized)
  // starts the set afresh rather than growing without end
  if (open_.size() >= 96) {
    for (auto& [k, f] : open_)
      if (f) TTF_CloseFont(f);
    open_.clear();
  }
  const FontFile& ff = file(bold);
  TTF_Font* font = TTF_OpenFontIndex(ff.path.c_str(), pixelSize, ff.index);
  if (font) {
    if (bold && synthBold_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  }
  open_[key] = font;
  return font;
}

}  // namespace front
