// The painter's target on an SDL_Renderer: textures, colour and alpha modulation,
// turned draws as two textured triangles. Works on any renderer, the GPU's or SDL's
// software renderer on a plain surface (no window needed).
#pragma once
#include <vector>

#include <SDL.h>

#include "sdl/PainterTarget.h"

namespace front {

class SdlTarget final : public PainterTarget {
 public:
  explicit SdlTarget(SDL_Renderer* renderer) : renderer_(renderer) {}

  [[nodiscard]] PixelLayout layout() const noexcept override { return PixelLayout::StraightRgba; }
  std::unique_ptr<Picture> makePicture(PaintedPixels&& pixels, PictureStyle style) override;
  [[nodiscard]] bool slowPictures() const noexcept override { return true; }
  std::unique_ptr<Picture> makeDynamic(int width, int height) override;
  void update(Picture& picture, const uint32_t* premultiplied, uint32_t emptyRgb) override;

  void setClip(const SDL_Rect& clip) override;
  void clearClip() override;
  void fill(const SDL_Rect& area, SDL_Color colour) override;
  void draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) override;
  void drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot, float degrees,
                  bool flipX, bool flipY, SDL_Color tint) override;

  [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }

 private:
  SDL_Renderer* renderer_;
  std::vector<uint32_t> straight_;  // a dynamic picture's pixels on their way up
};

}  // namespace front
