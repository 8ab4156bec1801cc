// The painter's target on the game's own software frame (sdl/RasterFrame.h): draws
// are recorded while the painter walks the tree and drawn in bands across the
// workers when the frame ends.
//
//   RasterTarget target(4);
//   target.begin(surface pixels, w, h, pitch);
//   painter.draw(world, viewport);
//   target.end();
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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
  // Copies of pictures drawn scaled and unturned, each at one size and place: their
  // number and the memory they take.
  [[nodiscard]] size_t scaledCopies() const noexcept;
  [[nodiscard]] size_t scaledBytes() const noexcept { return scaledBytes_; }
  [[nodiscard]] RasterWorkers& workers() noexcept { return workers_; }
  // What the last frame drew (see RasterFrame::counts).
  [[nodiscard]] const RasterFrame::Counts& counts() const noexcept { return frame_.counts(); }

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

  // Memory the scaled copies may take, in frames' worth of pixels (a frame's draws
  // cover a few frames); past it, pictures are sampled as they are drawn.
  static constexpr size_t kScaledFrames = 4;

 private:
  // A picture's texels drawn over a rectangle of that size, at that fraction of a
  // pixel right of and below a whole pixel.
  struct ScaledKey {
    const RasterImage* image = nullptr;
    RasterBox src;
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const noexcept;
  };
  struct Scaled {
    std::weak_ptr<const RasterImage> from;  // the picture it was sampled from
    std::shared_ptr<const RasterImage> copy;  // null until it is seen in two frames running
    uint64_t lastDrawn = 0;
  };
  const RasterImage& hold(const Picture& picture);
  const RasterImage* hold(std::shared_ptr<const RasterImage> image);
  // The copy of the picture's texels `src` sampled over dst, to be copied with its
  // top left on dst's, or null when the draw samples the picture itself.
  const RasterImage* scaledCopy(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst);
  void forgetScaled();

  RasterWorkers workers_;
  RasterFrame frame_;
  // the pictures this frame draws stay alive until it is drawn, even when their
  // owner lets them go meanwhile
  std::vector<std::shared_ptr<const RasterImage>> held_;
  // A window of any size but the layouts' own draws nearly every picture scaled:
  // sampling each anew every frame would cost several times a copy, so pictures
  // drawn at one size and place in two frames running are sampled once, kept, and
  // copied texel for pixel; those not drawn so for a few frames are let go.
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  size_t scaledBytes_ = 0;
  size_t scaledBudget_ = 0;  // kScaledFrames of the frame being drawn
  uint64_t frames_ = 0;  // frames drawn so far
};

}  // namespace front
