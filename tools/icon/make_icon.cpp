// Paints the game's icon (art::appIcon, the emblem on a tile) into PNGs for the
// desktop entry, at each size of the hicolor theme a desktop looks for, each painted
// from the shapes at its own size (no picture is scaled):
//   make_icon DIR   writes DIR/NxN/apps/planet-idle.png for every size
#include <cstdio>
#include <filesystem>
#include <string>

#include "scenes/Art.h"
#include "scenes/ArtKit.h"
#include "sdl/Png.h"
#include "sdl/Raster.h"

namespace {

// the sizes of the hicolor theme that menus, docks and software centres ask for
constexpr int kSizes[] = {48, 64, 128, 256, 512};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon DIR\n");
    return 2;
  }
  const eng::Sprite icon = art::appIcon();
  for (const int size : kSizes) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    art::kit::Canvas c("ui/icon/" + name, size, size);
    // the stars of the tile come along: they are part of the icon
    c.embed(*icon, 0, 0, static_cast<float>(size) / static_cast<float>(icon->width), true);
    const front::Pixmap picture = front::paintSprite(*c.finish());
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string out = (dir / "planet-idle.png").string();
    if (ec || !front::writePng(out, picture.width, picture.height, 4, picture.rgba.data(),
                               static_cast<size_t>(picture.width) * 4)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
