// pi-icons SIZE FILE.png [maskable]: the site's icon, painted from the game's own
// pictures by the window's software painter: the ringed crystal planet of the field
// on the field's night sky. A maskable icon keeps the planet inside the middle 80 %.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenes/Art.h"
#include "sdl/Png.h"
#include "sdl/Raster.h"

namespace {

// `p` sampled at (u, v) in 0..1, bilinearly, straight alpha.
std::array<float, 4> sample(const front::Pixmap& p, float u, float v) {
  const float x = std::clamp(u * static_cast<float>(p.width) - 0.5f, 0.0f, static_cast<float>(p.width - 1));
  const float y = std::clamp(v * static_cast<float>(p.height) - 0.5f, 0.0f, static_cast<float>(p.height - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  std::array<float, 4> out{};
  for (int c = 0; c < 4; ++c) {
    const float a = p.at(x0, y0)[c] * (1 - fx) + p.at(x1, y0)[c] * fx;
    const float b = p.at(x0, y1)[c] * (1 - fx) + p.at(x1, y1)[c] * fx;
    out[c] = a * (1 - fy) + b * fy;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pi-icons SIZE FILE.png [maskable]\n");
    return 2;
  }
  const int size = std::clamp(std::atoi(argv[1]), 16, 1024);
  const bool maskable = argc > 3 && std::string(argv[3]) == "maskable";
  const front::Pixmap sky = front::paintSprite(*art::background(art::kBackdropField));
  const front::Pixmap planet = front::paintSprite(*art::planet(5, 3));
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * static_cast<size_t>(size) * 3);
  // the planet's share of the icon's side
  const float share = maskable ? 0.62f : 0.86f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      // a square from the middle of the sky
      const float aspect = static_cast<float>(sky.height) / static_cast<float>(sky.width);
      auto bg = sample(sky, 0.5f + (u - 0.5f) * aspect, v);
      const float pu = (u - 0.5f) / share + 0.5f, pv = (v - 0.5f) / share + 0.5f;
      std::array<float, 4> fg{};
      if (pu >= 0 && pu <= 1 && pv >= 0 && pv <= 1) fg = sample(planet, pu, pv);
      const float a = fg[3] / 255.0f;
      uint8_t* px = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 3];
      for (int c = 0; c < 3; ++c)
        px[c] = static_cast<uint8_t>(std::lround(std::clamp(fg[c] * a + bg[c] * (1 - a), 0.0f, 255.0f)));
    }
  if (!front::writePng(argv[2], size, size, 3, rgb.data(), static_cast<size_t>(size) * 3)) {
    std::fprintf(stderr, "pi-icons: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
