// A world drawn by the game's own software renderer at 1280 x 720, for tests of what a
// player sees: the pixels of a frame, and the luminance and contrast of colours.
#pragma once
#ifdef PI_HAVE_SDL
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"
#include "sdl/Fonts.h"
#include "sdl/Letterbox.h"
#include "sdl/Painter.h"
#include "sdl/PainterRaster.h"

namespace testsupport {

class SoftwareFrame {
 public:
  static constexpr int kW = 1280, kH = 720;
  SoftwareFrame() : target_(1), painter_(target_, fonts()), px_(static_cast<size_t>(kW) * kH) {}

  // Draws the world; twice, so that pictures still being painted on the first frame
  // are in the second.
  void render(const eng::World& world) {
    for (int i = 0; i < 2; ++i) {
      target_.begin(px_.data(), kW, kH, kW * 4);
      painter_.draw(world, front::letterbox(kW, kH));
      target_.end();
      painter_.endFrame();
    }
  }
  // 0x00RRGGBB pixels, row by row from the top.
  [[nodiscard]] const std::vector<uint32_t>& pixels() const noexcept { return px_; }
  [[nodiscard]] uint32_t at(int x, int y) const { return px_[static_cast<size_t>(y) * kW + x]; }
  // False on a machine without a font for the game's Korean letters.
  [[nodiscard]] static bool fontsAvailable() { return fonts().available(); }

 private:
  static front::Fonts& fonts() {
    static front::Fonts f;
    return f;
  }
  front::RasterTarget target_;
  front::Painter painter_;
  std::vector<uint32_t> px_;
};

// The relative luminance of a colour of 0..1 channels, and of a pixel.
inline double luminance(double r, double g, double b) {
  const auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
inline double luminance(uint32_t pixel) {
  return luminance(((pixel >> 16) & 255) / 255.0, ((pixel >> 8) & 255) / 255.0, (pixel & 255) / 255.0);
}
// The contrast of two luminances, 1 to 21.
inline double contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

}  // namespace testsupport
#endif
