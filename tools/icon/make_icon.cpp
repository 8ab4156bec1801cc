// Paints the game's icon (art::appIcon, the emblem on a tile) into a PNG for the
// desktop entry: make_icon OUT.png
#include <cstdio>

#include "scenes/Art.h"
#include "sdl/Png.h"
#include "sdl/Raster.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUT.png\n");
    return 2;
  }
  const front::Pixmap icon = front::paintSprite(*art::appIcon());
  if (!front::writePng(argv[1], icon.width, icon.height, 4, icon.rgba.data(), static_cast<size_t>(icon.width) * 4)) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
