// Font discovery (fontconfig) and the open fonts by size and outline.
#include "sdl/Fonts.h"

#include <algorithm>
#include <utility>

#include <fontconfig/fontconfig.h>

namespace front {
namespace {

// Hangul syllables the game writes everywhere: a font without them is no use.
bool coversKorean(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  return FcCharSetHasChar(cs, 0xAC00) && FcCharSetHasChar(cs, 0xD55C) && FcCharSetHasChar(cs, 0xACF5);
}

FontFile fileOf(FcPattern* font) {
  FontFile f;
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path) f.path = reinterpret_cast<char*>(path);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
  return f;
}

int weightOf(FcPattern* font) {
  int w = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &w);
  return w;
}

}  // namespace

FontFile findKoreanFont(bool bold) {
  FontFile found;
  if (!FcInit()) return found;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic:lang=ko"));
  if (want) {
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
      if (coversKorean(match)) found = fileOf(match);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(want);
  }
  if (!found.empty()) return found;
  // any font with Korean, the weight nearest to the one asked for
  FcPattern* ko = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ko"));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_CHARSET, nullptr);
  if (ko && os) {
    if (FcFontSet* set = FcFontList(nullptr, ko, os)) {
      const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
      int best = 1 << 30;
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        if (!coversKorean(f)) continue;
        const int d = std::abs(weightOf(f) - target);
        if (d < best) {
          best = d;
          found = fileOf(f);
        }
      }
      FcFontSetDestroy(set);
    }
  }
  if (os) FcObjectSetDestroy(os);
  if (ko) FcPatternDestroy(ko);
  return found;
}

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
