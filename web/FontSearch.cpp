// Font discovery in the browser: the site carries its own NanumGothic, cut at build
// time to the characters the game writes, and the page puts both faces under /fonts
// before the game starts.
#include <sys/stat.h>

#include "sdl/Fonts.h"

namespace front {

FontFile findKoreanFont(bool bold) {
  const char* path = bold ? "/fonts/NanumGothicBold.ttf" : "/fonts/NanumGothic.ttf";
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return FontFile{path, 0};
}

}  // namespace front
