// Korean-capable fonts, found where the front end keeps them (fontconfig on the
// desktop, the site's own font in the browser) and opened with SDL_ttf at the pixel
// sizes the texts ask for.
#pragma once
#include <map>
#include <string>
#include <tuple>

#include <SDL_ttf.h>

namespace front {

// A font file and the face inside it.
struct FontFile {
  std::string path;
  int index = 0;
  [[nodiscard]] bool empty() const noexcept { return path.empty(); }
};

// The best font with Hangul coverage: NanumGothic (its bold face for `bold`) when
// installed, else any font covering Korean. Empty when there is none. Each front end
// links its own search (sdl/FontSearch.cpp on the desktop).
[[nodiscard]] FontFile findKoreanFont(bool bold);

class Fonts {
 public:
  // Finds the files; with none, every text draws as nothing.
  Fonts();
  // These files (a player's own font, tests); an empty or unreadable one draws nothing.
  Fonts(FontFile regular, FontFile bold);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  [[nodiscard]] bool available() const noexcept { return ttfReady_ && !regular_.empty(); }
  [[nodiscard]] const FontFile& file(bool bold) const noexcept { return bold ? bold_ : regular_; }
  // An open font of `pixelSize` (1..512) drawing glyph outlines `outline` pixels
  // wide (0: the glyphs themselves). Null when no font could be opened.
  TTF_Font* get(bool bold, int pixelSize, int outline);

 private:
  FontFile regular_;
  FontFile bold_;
  bool synthBold_ = false;  // no bold face: SDL_ttf emboldens the regular one
  bool ttfReady_ = false;
  std::map<std::tuple<bool, int, int>, TTF_Font*> open_;
};

}  // namespace front
