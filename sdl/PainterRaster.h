// The painter's target on the game's own software frame (sdl/RasterFrame.h): draws
// are recorded while the painter walks the tree and drawn in bands across the
// workers when the frame ends.
//
//   RasterTarget target(4);
//   target.begin(surface pixels, w, h, pitch);
//   painter.draw(world, viewport);
//   target.end();
#pragma once
#include <memory>
#include <vector>

#include "sdl/PainterTarget.h"
#include "sdl/RasterFrame.h"

namespace front {

class RasterTarget final : public PainterTarget {
 public:
  // `threads` draw the bands (1: the caller alone).
  explicit RasterTarget(int threads);

  // Starts a frame into 0x00RRGGBB pixels (not owned) and clears it to black.
  void begin(uint32_t* pixels, int width, int height, int pitchBytes);
  // Draws the frame.
  void end();
  [[nodiscard]] int threads() const noexcept { return workers_.threads(); }
  [[nodiscard]] RasterWorkers& workers() noexcept { return workers_; }

  [[nodiscard]] PixelLayout layout() const noexcept override { return PixelLayout::PremultipliedArgb; }
  std::unique_ptr<Picture> makePicture(PaintedPixels&& pixels, PictureStyle style) override;
  std::unique_ptr<Picture> makeDynamic(int width, int height) override;
  void update(Picture& picture, const uint32_t* premultiplied, uint32_t emptyRgb) override;

  void setClip(const SDL_Rect& clip) override;
  void clearClip() override;
  void fill(const SDL_Rect& area, SDL_Color colour) override;
  void draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) override;
  void drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot, float degrees,
                  bool flipX, bool flipY, SDL_Color tint) override;

 private:
  const RasterImage& hold(const Picture& picture);

  RasterWorkers workers_;
  RasterFrame frame_;
  // the pictures this frame draws stay alive until it is drawn, even when their
  // owner lets them go meanwhile
  std::vector<std::shared_ptr<const RasterImage>> held_;
};

}  // namespace front
