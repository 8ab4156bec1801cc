// Painting into the software frame: pictures kept premultiplied, held by the frame
// until it is drawn, and renewed rather than rewritten while a frame still holds them.
#include "sdl/PainterRaster.h"

namespace front {
namespace {

// Records draws of premultiplied pictures into a software frame between begin() and end(). Each
// picture shares its pixels through a shared_ptr, and hold() adds a second owner for as long as
// recorded draws may read them. That extra owner is also what tells update() to switch to a new
// image instead of overwriting the current one.
class RasterPicture final : public Picture {
 public:
  RasterPicture(std::shared_ptr<RasterImage> image, PictureStyle style, const RasterBox& content)
      : Picture(image->width(), image->height(), style, content), image_(std::move(image)) {}
  [[nodiscard]] size_t bytes() const noexcept override { return image_->bytes(); }
  std::shared_ptr<RasterImage> image_;
};

// The cast is unchecked: a picture passed to this target must have come from its makePicture() or
// makeDynamic().
RasterPicture& own(Picture& p) { return static_cast<RasterPicture&>(p); }
const RasterPicture& own(const Picture& p) { return static_cast<const RasterPicture&>(p); }

RasterTint tintOf(SDL_Color c) { return {c.r, c.g, c.b, c.a}; }

// Turns a size into an exclusive far corner: x 10, y 20, w 30, h 40 becomes {10, 20, 40, 60}.
RasterBox boxOf(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

}  // namespace

RasterTarget::RasterTarget(int threads) : workers_(threads) {}

void RasterTarget::begin(uint32_t* pixels, int width, int height, int pitchBytes) {
  frame_.begin(pixels, width, height, pitchBytes);
  frame_.clear(0x000000);
}

void RasterTarget::end() {
  frame_.end(&workers_);
  // Released only after the frame is drawn, since its recorded draws read these images. With the
  // extra owners gone, update() can write in place again.
  held_.clear();
}

std::unique_ptr<Picture> RasterTarget::makePicture(PaintedPixels&& px, PictureStyle style) {
  if (px.width <= 0 || px.height <= 0 || !px.words) return nullptr;
  auto image = std::make_shared<RasterImage>(
      RasterImage::adopt(std::move(px.words), px.width, px.height, px.coverage));
  // Copied out first, because the next line moves image away.
  const RasterBox content = image->content();
  return std::make_unique<RasterPicture>(std::move(image), style, content);
}

std::unique_ptr<Picture> RasterTarget::makeDynamic(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_unique<RasterPicture>(std::make_shared<RasterImage>(width, height), PictureStyle{},
                                         RasterBox{0, 0, width, height});
}

// The last argument goes unused: it gives a colour for empty texels, which premultiplied pixels do
// not need.
void RasterTarget::update(Picture& picture, const uint32_t* premultiplied, uint32_t) {
  RasterPicture& p = own(picture);
  // a frame not yet drawn keeps the old pixels
  if (p.image_.use_count() > 1) p.image_ = std::make_shared<RasterImage>(p.width(), p.height());
  // Draws recorded earlier in the frame still refer to the previous image, so only later ones show
  // these pixels.
  p.image_->setPremultiplied(premultiplied);
}

const RasterImage& RasterTarget::hold(const Picture& picture) {
  const RasterPicture& p = own(picture);
  // Compares with the last entry only, so a run of draws from one picture holds it once, while A,
  // B, A adds three entries. A repeat costs just another reference.
  if (held_.empty() || held_.back() != p.image_) held_.push_back(p.image_);
  return *p.image_;
}

void RasterTarget::setClip(const SDL_Rect& clip) { frame_.setClip(boxOf(clip)); }

void RasterTarget::clearClip() { frame_.clearClip(); }

void RasterTarget::fill(const SDL_Rect& area, SDL_Color colour) { frame_.fill(boxOf(area), tintOf(colour)); }

void RasterTarget::draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) {
  const RasterImage& image = hold(picture);
  // The source becomes corners, while the destination stays as position and size in floats.
  frame_.draw(image, boxOf(src), {dst.x, dst.y, dst.w, dst.h}, tintOf(tint),
              picture.style().additive ? RasterBlend::Add : RasterBlend::Over, picture.style().smooth);
}

void RasterTarget::drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot,
                              float degrees, bool flipX, bool flipY, SDL_Color tint) {
  const RasterImage& image = hold(picture);
  frame_.drawTurned(image, boxOf(src), {dst.x, dst.y, dst.w, dst.h}, pivot.x, pivot.y, degrees, flipX, flipY,
                    tintOf(tint), picture.style().additive ? RasterBlend::Add : RasterBlend::Over,
                    picture.style().smooth);
}

}  // namespace front
