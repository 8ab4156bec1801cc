// Where a Painter draws: SDL's renderer (the GPU, or SDL's own software renderer on
// a surface) or the game's software frame. The painter walks the object tree once
// and hands every target the same fills and picture draws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include <SDL.h>

#include "sdl/Raster.h"
#include "sdl/RasterFrame.h"

namespace front {

// Painted pixels on their way to a target: `width` x `height` words in the target's
// layout, `stride` words a row. A premultiplied picture comes as the software frame
// keeps it (one zero column and row past its edges), so it is taken, not copied.
struct PaintedPixels {
  int width = 0, height = 0;
  size_t stride = 0;
  std::unique_ptr<uint32_t[]> words;
  RasterCoverage coverage;  // which texels show, scanned by the painters
  // Room for a picture of this size in `layout`, uninitialised but for the padding.
  static PaintedPixels make(int width, int height, PixelLayout layout);
};

struct PictureStyle {
  bool additive = false;  // adds its light to what is behind
  bool smooth = true;     // filtered when scaled or turned; false: the nearest texel
};

// A picture made by a target, drawn only by the target that made it.
class Picture {
 public:
  virtual ~Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  [[nodiscard]] int width() const noexcept { return width_; }
  [[nodiscard]] int height() const noexcept { return height_; }
  [[nodiscard]] const PictureStyle& style() const noexcept { return style_; }
  // The smallest box of texels holding every one that shows (empty when none does).
  [[nodiscard]] const RasterBox& content() const noexcept { return content_; }
  // The memory its pixels take, in bytes.
  [[nodiscard]] virtual size_t bytes() const noexcept = 0;

 protected:
  // `content`: the texels that show, all of them unless told
  Picture(int width, int height, PictureStyle style, const RasterBox& content)
      : width_(width), height_(height), style_(style), content_(content.meet({0, 0, width, height})) {}
  Picture(int width, int height, PictureStyle style) : Picture(width, height, style, {0, 0, width, height}) {}

 private:
  int width_, height_;
  PictureStyle style_;
  RasterBox content_;
};

class PainterTarget {
 public:
  virtual ~PainterTarget() = default;

  // The layout painted pixels are handed to makePicture in.
  [[nodiscard]] virtual PixelLayout layout() const noexcept = 0;
  // A picture of pixels painted in layout(). Null when the target cannot make one.
  virtual std::unique_ptr<Picture> makePicture(PaintedPixels&& pixels, PictureStyle style) = 0;
  // True when making a picture takes real time (an upload to the GPU): a frame then
  // makes pictures only while it has time.
  [[nodiscard]] virtual bool slowPictures() const noexcept { return false; }
  // A picture whose pixels change (texts): transparent until update() sets them.
  virtual std::unique_ptr<Picture> makeDynamic(int width, int height) = 0;
  // New pixels for a dynamic picture: premultiplied 0xAARRGGBB words, width() a row.
  // A target that keeps straight colour gives the empty texels `emptyRgb`.
  virtual void update(Picture& picture, const uint32_t* premultiplied, uint32_t emptyRgb) = 0;

  // Later draws stay inside `clip` (output pixels), or anywhere after clearClip().
  virtual void setClip(const SDL_Rect& clip) = 0;
  virtual void clearClip() = 0;
  // Blends a colour over the rectangle.
  virtual void fill(const SDL_Rect& area, SDL_Color colour) = 0;
  // The texels `src` of the picture stretched over `dst`, multiplied by `tint`.
  virtual void draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) = 0;
  // The same, flipped as asked and turned by `degrees` (counter-clockwise on the
  // screen) about `pivot` (relative to dst's top left).
  virtual void drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot,
                          float degrees, bool flipX, bool flipY, SDL_Color tint) = 0;
};

}  // namespace front
