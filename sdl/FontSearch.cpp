// Font discovery on the desktop: fontconfig finds the installed Korean fonts.
#include <algorithm>
#include <cstdlib>

#include <fontconfig/fontconfig.h>

#include "sdl/Fonts.h"

namespace front {
namespace {

// Hangul syllables the game writes everywhere: a font without them is no use.
bool coversKorean(FcPattern* font) {
  // The set still belongs to the font's pattern and must not be destroyed here.
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  // All three samples must be present; one missing rejects the font.
  return FcCharSetHasChar(cs, 0xAC00) && FcCharSetHasChar(cs, 0xD55C) && FcCharSetHasChar(cs, 0xACF5);
}

FontFile fileOf(FcPattern* font) {
  FontFile f;
  FcChar8* path = nullptr;
  // The path is the pattern's memory, so it is copied: findKoreanFont destroys the pattern
  // afterwards. Without a path the result stays empty.
  if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path) f.path = reinterpret_cast<char*>(path);
  int index = 0;
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
  return f;
}

int weightOf(FcPattern* font) {
  // Stays regular when the pattern names no weight.
  int w = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &w);
  return w;
}

}  // namespace

// Tries fontconfig's best match first, then a list of the fonts claiming Korean; the result is
// empty if neither yields one.
FontFile findKoreanFont(bool bold) {
  FontFile found;
  if (!FcInit()) return found;
  FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("NanumGothic:lang=ko"));
  if (want) {
    FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
      // A match comes back even when the named font is not installed, so its coverage decides.
      if (coversKorean(match)) found = fileOf(match);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(want);
  }
  if (!found.empty()) return found;
  // any font with Korean, the weight nearest to the one asked for
  FcPattern* ko = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ko"));
  // Listed patterns carry only these properties; without FC_CHARSET coversKorean would reject
  // every one.
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_CHARSET, nullptr);
  if (ko && os) {
    if (FcFontSet* set = FcFontList(nullptr, ko, os)) {
      const int target = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
      int best = 1 << 30;
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* f = set->fonts[i];
        if (!coversKorean(f)) continue;
        const int d = std::abs(weightOf(f) - target);
        // For bold (200), a regular font (80) is 120 away and a semibold one (180) 20, so semibold
        // wins. On a tie the first listed stays.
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

}  // namespace front
