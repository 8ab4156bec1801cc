// Painting into the software frame: pictures kept premultiplied, held by the frame
// until it is drawn, and renewed rather than rewritten while a frame still holds them.
#include "sdl/PainterRaster.h"

#include <cmath>
#include <functional>
#include <string_view>

namespace front {
namespace {

class RasterPicture final : public Picture {
 public:
  RasterPicture(std::shared_ptr<RasterImage> image, PictureStyle style, const RasterBox& content, bool fixed)
      : Picture(image->width(), image->height(), style, content), image_(std::move(image)), fixed_(fixed) {}
  [[nodiscard]] size_t bytes() const noexcept override { return image_->bytes(); }
  std::shared_ptr<RasterImage> image_;
  // painted once and never changed (a text's picture is rewritten as it changes)
  bool fixed_;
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
  scaledBudget_ = kScaledFrames * static_cast<size_t>(frame_.width()) * static_cast<size_t>(frame_.height()) *
                  sizeof(uint32_t);
}

void RasterTarget::end() {
  frame_.end(&workers_);
  held_.clear();
  ++frames_;
  if (frames_ % 10 == 0) forgetScaled();
}

std::unique_ptr<Picture> RasterTarget::makePicture(PaintedPixels&& px, PictureStyle style) {
  if (px.width <= 0 || px.height <= 0 || !px.words) return nullptr;
  auto image = std::make_shared<RasterImage>(
      RasterImage::adopt(std::move(px.words), px.width, px.height, px.coverage));
  const RasterBox content = image->content();
  return std::make_unique<RasterPicture>(std::move(image), style, content, true);
}

std::unique_ptr<Picture> RasterTarget::makeDynamic(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_unique<RasterPicture>(std::make_shared<RasterImage>(width, height), PictureStyle{},
                                         RasterBox{0, 0, width, height}, false);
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

const RasterImage* RasterTarget::hold(std::shared_ptr<const RasterImage> image) {
  held_.push_back(std::move(image));
  return held_.back().get();
}

size_t RasterTarget::ScaledKeyHash::operator()(const ScaledKey& k) const noexcept {
  // the key's bytes (no padding; its fractions are never -0 and never NaN, so equal
  // keys have equal bytes)
  static_assert(sizeof(ScaledKey) == sizeof(void*) + 4 * sizeof(int) + 4 * sizeof(float));
  return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&k), sizeof k));
}

size_t RasterTarget::scaledCopies() const noexcept {
  size_t n = 0;
  for (const auto& [key, s] : scaled_) n += s.copy ? 1 : 0;
  return n;
}

const RasterImage* RasterTarget::scaledCopy(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst) {
  const RasterPicture& p = own(picture);
  if (!p.fixed_) return nullptr;
  if (!std::isfinite(dst.x) || !std::isfinite(dst.y) || !(std::fabs(dst.x) < 1e8f) || !(std::fabs(dst.y) < 1e8f) ||
      !(dst.w >= 0.5f) || !(dst.h >= 0.5f) || !(dst.w < 16384.0f) || !(dst.h < 16384.0f))
    return nullptr;
  // at its own size the frame copies it texel for pixel already
  if (std::fabs(dst.w - static_cast<float>(src.w)) < 1e-3f && std::fabs(dst.h - static_cast<float>(src.h)) < 1e-3f)
    return nullptr;
  const RasterBox box = boxOf(src).meet(p.image_->bounds());
  if (box.empty()) return nullptr;
  // the place within a pixel counts too, so that the copy gives the draw's pixels
  const float fx = dst.x - std::floor(dst.x), fy = dst.y - std::floor(dst.y);
  if (!(fx < 1.0f) || !(fy < 1.0f)) return nullptr;  // a hair left of a whole pixel, rounded onto it
  const size_t bytes = static_cast<size_t>(std::ceil(fx + dst.w) + 1) * static_cast<size_t>(std::ceil(fy + dst.h) + 1) *
                       sizeof(uint32_t);
  const auto [it, fresh] = scaled_.try_emplace(ScaledKey{p.image_.get(), box, fx, fy, dst.w, dst.h});
  Scaled& s = it->second;
  const uint64_t last = s.lastDrawn;
  s.lastDrawn = frames_;
  if (fresh || s.from.lock() != p.image_) {
    // first seen at this size and place (or a new picture where a freed one was)
    if (s.copy) scaledBytes_ -= s.copy->bytes();
    s.copy.reset();
    s.from = p.image_;
    return nullptr;
  }
  if (!s.copy) {
    // a size and place it keeps: drawn so in the last frame too
    if (last + 1 != frames_ || scaledBytes_ + bytes > scaledBudget_) return nullptr;
    // the workers are idle while draws are recorded: a large copy is sampled on all of them
    s.copy = std::make_shared<const RasterImage>(
        rasterResample(*p.image_, box, {fx, fy, dst.w, dst.h}, p.style().smooth, &workers_));
    scaledBytes_ += s.copy->bytes();
  }
  return hold(s.copy);
}

void RasterTarget::forgetScaled() {
  // a sixth of a second without being drawn so, or its picture gone; sizes seen in
  // one frame only are forgotten at once, since a picture that grows or moves leaves
  // one each frame
  constexpr uint64_t kKept = 10;
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    const Scaled& s = it->second;
    const bool stale = s.from.expired() || (s.copy ? s.lastDrawn + kKept < frames_ : s.lastDrawn + 1 < frames_);
    if (!stale) {
      ++it;
      continue;
    }
    if (s.copy) scaledBytes_ -= s.copy->bytes();
    it = scaled_.erase(it);
  }
}

void RasterTarget::setClip(const SDL_Rect& clip) { frame_.setClip(boxOf(clip)); }

void RasterTarget::clearClip() { frame_.clearClip(); }

void RasterTarget::fill(const SDL_Rect& area, SDL_Color colour) { frame_.fill(boxOf(area), tintOf(colour)); }

void RasterTarget::draw(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color tint) {
  const RasterBlend blend = picture.style().additive ? RasterBlend::Add : RasterBlend::Over;
  if (const RasterImage* copy = scaledCopy(picture, src, dst)) {
    frame_.draw(*copy, copy->bounds(),
                {std::floor(dst.x), std::floor(dst.y), static_cast<float>(copy->width()),
                 static_cast<float>(copy->height())},
                tintOf(tint), blend, picture.style().smooth);
    return;
  }
  const RasterImage& image = hold(picture);
  frame_.draw(image, boxOf(src), {dst.x, dst.y, dst.w, dst.h}, tintOf(tint), blend, picture.style().smooth);
}

void RasterTarget::drawTurned(const Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint pivot,
                              float degrees, bool flipX, bool flipY, SDL_Color tint) {
  const RasterImage& image = hold(picture);
  frame_.drawTurned(image, boxOf(src), {dst.x, dst.y, dst.w, dst.h}, pivot.x, pivot.y, degrees, flipX, flipY,
                    tintOf(tint), picture.style().additive ? RasterBlend::Add : RasterBlend::Over,
                    picture.style().smooth);
}

}  // namespace front
