// Drawing the object tree: sprite pictures painted once per key (in the background
// when there are painting threads), world sprites through the camera, UI widgets in
// canvas order with scroll clipping, button states and cached texts.
#include "sdl/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Animation.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "sdl/PainterSdl.h"
#include "sdl/Raster.h"

namespace front {
namespace {

using eng::Color;

// Writing the test as !(v > 0) also sends NaN to 0, so the cast below gets a number in range.
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t to8(float v) noexcept {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

Color times(const Color& a, const Color& b) noexcept { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Towards grey by k (0 keeps the colour, 1 is its luminance).
Color desaturated(const Color& c, float k) noexcept {
  // Alpha passes through unchanged. Pure red at k 0.6 has luminance 0.3, so red falls to 1 - 0.7 *
  // 0.6 = 0.58 while green and blue rise to 0.18.
  if (k <= 0.0f) return c;
  const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  return {c.r + (l - c.r) * k, c.g + (l - c.g) * k, c.b + (l - c.b) * k, c.a};
}

SDL_Color color8(const Color& c) noexcept { return {to8(c.r), to8(c.g), to8(c.b), to8(c.a)}; }

// SDL turns clockwise on a y-down screen; the engine turns counter-clockwise, y up.
float sdlAngle(float engineDegrees) noexcept {
  // fmod keeps the sign of its input, so the negated value lies between -360 and 360, and one
  // correction brings it into (-180, 180]. An engine angle of 270 becomes -270, then 90. The
  // narrow range lets callers test for "not turned" with a plain fabs.
  float a = -std::fmod(engineDegrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

// Narrows a draw of the texels `src` over `dst` (flipped as asked) to the texels
// that show, with one round them so that a smooth edge fades out as before, and to
// the part of dst they cover; the pivot, relative to dst, stays where it was. False
// when nothing shows. A GPU shades the transparent margins of a picture as dearly as
// any other texel (turned planets are a third margin).
bool cropToContent(const Picture& pic, SDL_Rect& src, SDL_FRect& dst, SDL_FPoint& pivot, bool flipX, bool flipY) {
  const RasterBox c = pic.content();
  if (c.empty()) return false;
  const RasterBox s{src.x, src.y, src.x + src.w, src.y + src.h};
  // The box grows by one texel on each side and is then cut to src, so the crop cannot reach
  // texels the caller had already left out, such as the unfilled part of an image.
  const RasterBox n = s.meet({c.x0 - 1, c.y0 - 1, c.x1 + 1, c.y1 + 1});
  if (n.empty()) return false;
  if (n == s) return true;
  // The scale has to be taken before src and dst are overwritten below. With src 100 wide drawn
  // 200 wide, kx is 2; if texels 10 to 70 show, the draw starts 20 pixels in, or (100 - 70) * 2 =
  // 60 pixels in when flipped, because the right margin is then on the left.
  const float kx = dst.w / static_cast<float>(src.w), ky = dst.h / static_cast<float>(src.h);
  const float x = dst.x + static_cast<float>(flipX ? s.x1 - n.x1 : n.x0 - s.x0) * kx;
  const float y = dst.y + static_cast<float>(flipY ? s.y1 - n.y1 : n.y0 - s.y0) * ky;
  // This needs the old dst corner, so it comes before dst is replaced. The pivot's absolute
  // position, dst.x + pivot.x, is the same before and after.
  pivot = {pivot.x - (x - dst.x), pivot.y - (y - dst.y)};
  dst = {x, y, static_cast<float>(n.x1 - n.x0) * kx, static_cast<float>(n.y1 - n.y0) * ky};
  src = {n.x0, n.y0, n.x1 - n.x0, n.y1 - n.y0};
  return true;
}

// A picture drawn unturned at its own size lands on whole pixels, texel for pixel, on
// every target: filtered at a fraction of a pixel it would only blur.
void snapAtOwnSize(const SDL_Rect& src, SDL_FRect& dst) {
  // A match within a thousandth of a pixel counts as own size. Cropping first does not spoil the
  // match, since it shortens src and dst in the same proportion. Positions of 1e8 or more, and
  // NaN, fail the comparisons and are left as they are.
  if (std::fabs(dst.w - static_cast<float>(src.w)) < 1e-3f && std::fabs(dst.h - static_cast<float>(src.h)) < 1e-3f &&
      std::fabs(dst.x) < 1e8f && std::fabs(dst.y) < 1e8f)
    dst = {std::floor(dst.x + 0.5f), std::floor(dst.y + 0.5f), static_cast<float>(src.w), static_cast<float>(src.h)};
}

// The search starts at the parent, so an object's own Canvas does not count. A Canvas above counts
// whether or not it is enabled.
bool underCanvas(const eng::GameObject* o) {
  for (const eng::GameObject* p = o->parent(); p; p = p->parent())
    if (p->getComponent<eng::Canvas>()) return true;
  return false;
}

}  // namespace

namespace {
// A queue handed in is shared only if it paints in the pixel layout this target takes, because its
// finished pixels go straight into makePicture. Otherwise the painter gets a queue of its own with
// paintThreads threads.
std::shared_ptr<PaintQueue> queueFor(const PainterTarget& target, const PainterOptions& o) {
  if (o.queue && o.queue->layout() == target.layout()) return o.queue;
  return std::make_shared<PaintQueue>(target.layout(), o.paintThreads);
}
}  // namespace

Painter::Painter(PainterTarget& target, Fonts& fonts, PainterOptions options)
    : target_(&target),
      queue_(queueFor(target, options)),
      texts_(target, fonts),
      pictureBudget_(options.pictureBudget) {}

// Members are initialised in the order the class declares them, so ownTarget_ must be declared
// before target_, and target_ before queue_ and texts_, which use it here.
Painter::Painter(SDL_Renderer* renderer, Fonts& fonts, PainterOptions options)
    : ownTarget_(std::make_unique<SdlTarget>(renderer)),
      target_(ownTarget_.get()),
      queue_(queueFor(*target_, options)),
      texts_(*target_, fonts),
      pictureBudget_(options.pictureBudget) {}

// The pictures were made by the target, so they are let go here, while a target owned by this
// painter still exists, whatever order the members are destroyed in.
Painter::~Painter() {
  texts_.clear();
  sprites_.clear();
  discs_.clear();
}

std::string pictureKey(const eng::SpriteDesc& desc) {
  // A description without a key is known by its address: the same object finds its picture again,
  // while two equal but separate objects are painted separately.
  return desc.key.empty() ? "#" + std::to_string(reinterpret_cast<uintptr_t>(&desc)) : desc.key;
}

// Inactive objects are visited too, so their pictures can be ready before they are shown. The
// callback may get a null sprite, or the same sprite several times, and has to cope with both.
void forEachSprite(const eng::World& world, const std::function<void(const eng::Sprite&)>& f) {
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed()) continue;
    if (auto* sr = o->getComponent<eng::SpriteRenderer>()) f(sr->sprite);
    if (auto* img = o->getComponent<eng::Image>()) f(img->sprite);
    if (auto* an = o->getComponent<eng::Animator>())
      for (const auto& clip : an->clips)
        for (const auto& fr : clip.frames) f(fr.sprite);
  }
}

void Painter::collectPainted() {
  for (PaintQueue::Painted& p : queue_->take()) {
    ++spritesPainted_;
    // The key is copied out first because p as a whole is moved in the next call, and a key read
    // from it there could already be empty. A newer painting under the same key replaces the older
    // one.
    std::string key = p.key;
    painted_.insert_or_assign(std::move(key), std::move(p));
  }
}

// Returns whether the pixels for this key have been painted, not whether there is a picture: true
// with a null `out` means the upload was put off or the picture could not be made. False tells the
// caller to request the painting.
bool Painter::adopt(const std::string& key, const Picture*& out) {
  auto it = painted_.find(key);
  if (it == painted_.end()) return false;
  if (target_->slowPictures() && !timeLeft()) {
    out = nullptr;  // uploaded on a later frame
    return true;
  }
  // made into a picture of the target only when first drawn: a scene's pictures do
  // not all land on one frame
  PaintQueue::Painted& p = it->second;
  const PictureStyle style{isAdditive(*p.desc), true};
  Kept& slot = sprites_[key];
  // The slot is kept even if the target returns null, so later lookups find that null and do not
  // paint the sprite again. p refers to the entry in painted_, so the erase must follow its last
  // use.
  slot.picture = target_->makePicture(std::move(p.pixels), style);
  slot.lastDrawn = frame_;
  painted_.erase(it);
  out = slot.picture.get();
  return true;
}

// Looks first among finished pictures, then among painted pixels waiting for upload, and last asks
// the queue and waits until deadline_ at most. Null means the sprite is skipped in this frame;
// leftOut_ counts those that may still appear later.
const Picture* Painter::picture(const eng::Sprite& sprite) {
  if (!sprite) return nullptr;
  // looked up for every sprite drawn: by the key itself, no copy
  if (!sprite->key.empty())
    if (auto it = sprites_.find(sprite->key); it != sprites_.end()) {
      it->second.lastDrawn = frame_;
      return it->second.picture.get();
    }
  const std::string key = pictureKey(*sprite);
  if (sprite->key.empty())
    if (auto it = sprites_.find(key); it != sprites_.end()) {
      it->second.lastDrawn = frame_;
      return it->second.picture.get();
    }
  // painted already, or painted now within the frame's budget; a picture that
  // cannot be made is not waited for
  const Picture* pic = nullptr;
  // The first adopt needs no waiting. If it fails, the request goes in before hurry, and the
  // second adopt works only once collectPainted has moved the result into painted_. The time spent
  // is added to waited_.
  if (!adopt(key, pic)) {
    queue_->request(key, sprite);
    const auto asked = Clock::now();
    const bool painted = queue_->hurry(key, deadline_);
    waited_ += Clock::now() - asked;
    if (painted) collectPainted();
    if (!adopt(key, pic)) {
      ++leftOut_;
      return nullptr;
    }
  }
  // Pixels still in painted_ mean the upload was only postponed. If adopt tried and got null, it
  // has erased them, so a picture that cannot be made is not counted as pending.
  if (!pic && painted_.count(key)) ++leftOut_;  // made on a later frame
  return pic;
}

const Picture* Painter::pictureOf(const eng::GameObject* o, const eng::Sprite& sprite) {
  const int before = leftOut_;
  const Picture* pic = picture(sprite);
  const bool shown = leftOut_ == before;
  if (!shown) ++missing_;
  note(o, false, shown);
  return pic;
}

void Painter::note(const eng::GameObject* o, bool text, bool shown) {
  if (drawnLog_) drawnLog_->push_back({o, text, shown});
}

void Painter::preload(const eng::World& world) {
  collectPainted();
  forEachSprite(world, [&](const eng::Sprite& s) {
    if (!s) return;
    if (!s->key.empty() && sprites_.count(s->key)) return;
    const std::string key = pictureKey(*s);
    if (!sprites_.count(key) && !painted_.count(key)) queue_->request(key, s);
  });
  // Without painting threads nothing would be painted in the background, so all the requests are
  // painted here before returning.
  if (queue_->threads() == 0) finishPainting();
}

void Painter::finishPainting() {
  queue_->finishAll();
  collectPainted();
}

void Painter::endFrame() {
  texts_.endFrame();
  collectPainted();
  ++frame_;
  // lastDrawn is measured in these frame numbers, and the budget is checked once in 60 frames
  // because it walks through all the kept pictures.
  if (frame_ % 60 == 0) keepWithinBudget();
}

void Painter::keepWithinBudget() {
  size_t total = 0;
  for (const auto& [k, p] : sprites_) total += p.picture ? p.picture->bytes() : 0;
  if (total <= pictureBudget_) return;
  // the pictures drawn longest ago go first; none drawn in the last ten seconds
  constexpr uint64_t kRecent = 600;
  std::vector<std::pair<uint64_t, const std::string*>> old;
  // A picture goes only when more than 600 frames have passed: at frame 1200 one last drawn at 599
  // may go, one drawn at 600 stays. If too few are that old, the total stays over the budget.
  for (const auto& [k, p] : sprites_)
    if (p.picture && p.lastDrawn + kRecent < frame_) old.emplace_back(p.lastDrawn, &k);
  std::sort(old.begin(), old.end());
  // `old` points at keys stored inside sprites_, so the names to drop are copied and erased in a
  // second pass, when no pointer into the map is used any more.
  std::vector<std::string> gone;
  for (const auto& [when, key] : old) {
    if (total <= pictureBudget_) break;
    total -= sprites_.at(*key).picture->bytes();
    gone.push_back(*key);
  }
  for (const std::string& k : gone) sprites_.erase(k);
}

size_t Painter::bytes() const noexcept {
  size_t n = texts_.bytes();
  // Pixels waiting for upload count at 4 bytes each, with one row more than the height: stride 64
  // and height 100 give 64 * 101 * 4 = 25856.
  for (const auto& [k, p] : painted_) n += p.pixels.stride * (static_cast<size_t>(p.pixels.height) + 1) * 4;
  for (const auto& [k, p] : sprites_) n += p.picture ? p.picture->bytes() : 0;
  for (const auto& [k, p] : discs_) n += p ? p->bytes() : 0;
  return n;
}

// The pointer holds only until a later call clears the full cache, so a caller must finish with
// one disc before asking for another radius. The disc is painted directly on this thread, past the
// queue, so a panel does not wait for its corners.
const Picture* Painter::disc(int radius) {
  if (auto it = discs_.find(radius); it != discs_.end()) return it->second.get();
  // corners of every size a panel asks for: kept to a bounded number
  if (discs_.size() >= 128) discs_.clear();
  eng::SpriteDesc d;
  d.width = d.height = radius * 2;
  eng::Shape c;
  c.kind = eng::ShapeKind::Circle;
  c.r = static_cast<float>(radius);
  d.shapes.push_back(c);
  const PaintSize size = paintSize(d);
  PaintedPixels px = PaintedPixels::make(size.width, size.height, target_->layout());
  px.coverage = PaintQueue::paintPart(d, px, 0, size.height, target_->layout());
  // corners are drawn at their own size: no smoothing that could blur the seams
  auto pic = target_->makePicture(std::move(px), {false, false});
  return (discs_[radius] = std::move(pic)).get();
}

// Skips the call when the target already has this clip, as many neighbouring widgets share one.
// Any clip change must go through here or clearClip, or the remembered rectangle would be wrong.
void Painter::setClip(const SDL_Rect& r) {
  if (clipSet_ && r.x == currentClip_.x && r.y == currentClip_.y && r.w == currentClip_.w && r.h == currentClip_.h)
    return;
  target_->setClip(r);
  currentClip_ = r;
  clipSet_ = true;
}

void Painter::clearClip() {
  target_->clearClip();
  clipSet_ = false;
}

// Canvas y points up and pixel y down, so the box's y1 becomes the upper edge y0 of the result.
// The affine is applied after the conversion, in output pixels.
Painter::FRect Painter::toPixels(const eng::RectTransform::Box& b, const Affine& a) const noexcept {
  const eng::Vec2 tl = vp_.toPixels({b.x0, b.y1});
  const eng::Vec2 br = vp_.toPixels({b.x1, b.y0});
  return {a.x(tl.x), a.y(tl.y), a.x(br.x), a.y(br.y)};
}

void Painter::draw(const eng::World& world, const Viewport& viewport) {
  vp_ = viewport;
  if (vp_.w <= 0 || vp_.h <= 0) return;
  clipSet_ = false;
  leftOut_ = 0;
  missing_ = 0;
  if (drawnLog_) drawnLog_->clear();
  collectPainted();
  drawWorld(world);

  std::vector<const eng::Canvas*> canvases;
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* c = o->getComponent<eng::Canvas>();
    // a canvas inside another draws in its parent's order, as part of it
    if (c && c->enabled() && !underCanvas(o)) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const eng::Canvas* a, const eng::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  Context root;
  root.clip = {vp_.x, vp_.y, vp_.w, vp_.h};
  for (const eng::Canvas* c : canvases) drawNode(c->gameObject(), root);
  clearClip();
}

void Painter::drawWorld(const eng::World& world) {
  struct Item {
    const eng::GameObject* obj;
    const eng::SpriteRenderer* sr;
  };
  std::vector<Item> items;
  items.reserve(world.objects().size());
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* sr = o->getComponent<eng::SpriteRenderer>();
    if (sr && sr->enabled() && sr->sprite && sr->color.a > 0.0f) items.push_back({o, sr});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.sr->sortingOrder < b.sr->sortingOrder; });

  const eng::Camera& cam = world.camera;
  if (!(cam.screenWidth > 0.0f) || !(cam.screenHeight > 0.0f) || !(cam.orthoSize > 0.0f)) return;
  const float sx = static_cast<float>(vp_.w) / cam.screenWidth;
  const float sy = static_cast<float>(vp_.h) / cam.screenHeight;
  const float pxPerUnit = cam.screenHeight / (2.0f * cam.orthoSize) * sy;
  setClip({vp_.x, vp_.y, vp_.w, vp_.h});
  const float left = static_cast<float>(vp_.x), top = static_cast<float>(vp_.y);
  const float right = left + static_cast<float>(vp_.w), bottom = top + static_cast<float>(vp_.h);
  for (const Item& it : items) {
    const eng::SpriteDesc& d = *it.sr->sprite;
    const Picture* pic = pictureOf(it.obj, it.sr->sprite);
    if (!pic) continue;
    const eng::Vec2 sc = it.obj->worldScale();
    const eng::Vec2 s = cam.worldToScreen(it.obj->worldPosition());
    const float cx = left + s.x * sx, cy = top + (cam.screenHeight - s.y) * sy;
    const float ppu = d.pixelsPerUnit > 0.0f ? d.pixelsPerUnit : 100.0f;
    const float w = static_cast<float>(d.width) / ppu * std::fabs(sc.x) * pxPerUnit;
    const float h = static_cast<float>(d.height) / ppu * std::fabs(sc.y) * pxPerUnit;
    if (!(w > 0.01f) || !(h > 0.01f)) continue;
    // off screen whatever its turn
    const float reach = 0.5f * std::sqrt(w * w + h * h);
    if (cx + reach < left || cx - reach > right || cy + reach < top || cy - reach > bottom) continue;
    SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    const bool flipX = it.sr->flipX != (sc.x < 0.0f), flipY = sc.y < 0.0f;
    const float angle = sdlAngle(it.obj->worldRotationZ());
    SDL_Rect src{0, 0, pic->width(), pic->height()};
    SDL_FPoint pivot{w * 0.5f, h * 0.5f};
    if (!cropToContent(*pic, src, dst, pivot, flipX, flipY)) continue;
    if (!flipX && !flipY && std::fabs(angle) < 0.01f) {
      snapAtOwnSize(src, dst);
      target_->draw(*pic, src, dst, color8(it.sr->color));
    } else
      target_->drawTurned(*pic, src, dst, pivot, -angle, flipX, flipY, color8(it.sr->color));
  }
}

void Painter::drawNode(const eng::GameObject* o, const Context& ctx) {
  if (o->destroyed() || !o->activeSelf()) return;
  Context self = ctx;
  Color tint{1, 1, 1, 1};
  const auto* rt = o->getComponent<eng::RectTransform>();
  bool disabledButton = false;
  if (const auto* b = o->getComponent<eng::Button>(); b && b->enabled()) {
    if (b->drawnDisabled()) {
      // greyed and dimmed, its label too, so it plainly cannot be pressed
      tint = b->disabledTint;
      self.desaturate = std::max(self.desaturate, 0.6f);
      disabledButton = true;
    } else if (b->pressed()) {
      // darker and pushed in: the whole button shrinks a little about its centre
      tint = b->pressedTint;
      if (rt) {
        const FRect r = toPixels(rt->canvasBox(), {});
        const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
        constexpr float kShrink = 0.94f;
        const Affine& a = ctx.affine;
        self.affine = {a.a * kShrink, a.a * cx * (1.0f - kShrink) + a.bx, a.a * cy * (1.0f - kShrink) + a.by};
      }
    } else {
      tint = b->normalTint;
    }
  }
  if (const auto* img = o->getComponent<eng::Image>(); img && img->enabled()) drawImage(o, *img, tint, self);
  if (const auto* sl = o->getComponent<eng::Slider>(); sl && sl->enabled()) drawSlider(o, *sl, self);
  Context kids = self;
  if (disabledButton) kids.mul = times(kids.mul, {0.75f, 0.75f, 0.75f, 0.85f});
  if (const auto* t = o->getComponent<eng::Text>(); t && t->enabled()) drawText(o, *t, kids);
  if (const auto* sr = o->getComponent<eng::ScrollRect>(); sr && sr->enabled() && rt) {
    const FRect r = toPixels(rt->canvasBox(), self.affine);
    const SDL_Rect view{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(r.y0)),
                        static_cast<int>(std::ceil(r.x1) - std::floor(r.x0)),
                        static_cast<int>(std::ceil(r.y1) - std::floor(r.y0))};
    SDL_Rect both{0, 0, 0, 0};
    if (!SDL_IntersectRect(&kids.clip, &view, &both)) return;
    kids.clip = both;
  }
  for (const eng::GameObject* ch : o->children()) drawNode(ch, kids);
}

void Painter::drawImage(const eng::GameObject* o, const eng::Image& img, Color tint, const Context& ctx) {
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (!rt) return;
  const Color c = desaturated(times(times(img.color, tint), ctx.mul), ctx.desaturate);
  if (!(c.a > 0.0f)) return;
  const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
  if (!(fill > 0.0f)) return;
  const FRect r = toPixels(rt->canvasBox(), ctx.affine);
  if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return;
  setClip(ctx.clip);
  if (!img.sprite) {
    const float radius = img.cornerRadius * vp_.scaleY() * ctx.affine.a;
    if (fill < 1.0f) {
      const SDL_Rect part{static_cast<int>(std::floor(r.x0)), static_cast<int>(std::floor(r.y0)),
                          static_cast<int>(std::lround((r.x1 - r.x0) * fill)),
                          static_cast<int>(std::ceil(r.y1) - std::floor(r.y0))};
      SDL_Rect both{0, 0, 0, 0};
      if (!SDL_IntersectRect(&ctx.clip, &part, &both)) return;
      setClip(both);
    }
    drawPanel(r, radius, c);
    return;
  }
  const Picture* pic = pictureOf(o, img.sprite);
  if (!pic) return;
  const int tw = pic->width(), th = pic->height();
  if (tw <= 0 || th <= 0) return;
  FRect dst = r;
  if (img.preserveAspect) {
    const float bw = r.x1 - r.x0, bh = r.y1 - r.y0;
    const float k = std::min(bw / static_cast<float>(tw), bh / static_cast<float>(th));
    const float w = static_cast<float>(tw) * k, h = static_cast<float>(th) * k;
    dst = {r.x0 + (bw - w) * 0.5f, r.y0 + (bh - h) * 0.5f, r.x0 + (bw + w) * 0.5f, r.y0 + (bh + h) * 0.5f};
  }
  SDL_Rect src{0, 0, tw, th};
  if (fill < 1.0f) {
    src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
    dst.x1 = dst.x0 + (dst.x1 - dst.x0) * fill;
  }
  SDL_FRect d{dst.x0, dst.y0, dst.x1 - dst.x0, dst.y1 - dst.y0};
  const eng::Vec2 sc = o->worldScale();
  const float angle = sdlAngle(o->worldRotationZ());
  // turns about the rectangle's pivot
  SDL_FPoint pivot{r.x0 + (r.x1 - r.x0) * rt->pivot.x - d.x, r.y0 + (r.y1 - r.y0) * (1.0f - rt->pivot.y) - d.y};
  const bool flipX = sc.x < 0.0f, flipY = sc.y < 0.0f;
  if (!cropToContent(*pic, src, d, pivot, flipX, flipY)) return;
  if (!flipX && !flipY && std::fabs(angle) < 0.01f) {
    snapAtOwnSize(src, d);
    target_->draw(*pic, src, d, color8(c));
    return;
  }
  target_->drawTurned(*pic, src, d, pivot, -angle, flipX, flipY, color8(c));
}

void Painter::drawSlider(const eng::GameObject* o, const eng::Slider& s, const Context& ctx) {
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (!rt) return;
  const FRect r = toPixels(rt->canvasBox(), ctx.affine);
  const float w = r.x1 - r.x0, h = r.y1 - r.y0;
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  setClip(ctx.clip);
  const float radius = std::min(w, h) * 0.5f;
  drawPanel(r, radius, desaturated(times(s.backColor, ctx.mul), ctx.desaturate));
  const float n = s.normalized();
  if (!(n > 0.0f)) return;
  // the fill sits inside the track
  const float inset = std::min(3.0f, h * 0.18f);
  // On a 200 by 20 track the inset is min(3, 3.6) = 3, so half full runs from 3 to 3 + 194 * 0.5 =
  // 100.
  const FRect f{r.x0 + inset, r.y0 + inset, r.x0 + inset + (w - 2.0f * inset) * n, r.y1 - inset};
  if (f.x1 - f.x0 < 0.5f) return;
  drawPanel(f, std::min(f.x1 - f.x0, f.y1 - f.y0) * 0.5f, desaturated(times(s.fillColor, ctx.mul), ctx.desaturate));
}

void Painter::drawText(const eng::GameObject* o, const eng::Text& t, const Context& ctx) {
  if (t.text.empty()) return;
  const Color c = desaturated(times(t.color, ctx.mul), ctx.desaturate);
  if (!(c.a > 0.0f)) return;
  const float k = vp_.scaleY();
  TextKey key;
  key.pixelSize = static_cast<int>(std::lround(std::clamp(t.fontSize * k, 0.0f, 512.0f)));
  if (key.pixelSize < 1) return;
  key.text = eng::shownText(t);
  key.bold = t.bold;
  key.align = t.align;
  if (t.outline && t.outlineWidth > 0.0f && t.outlineColor.a > 0.0f)
    key.outline = std::max(1, static_cast<int>(std::lround(std::min(t.outlineWidth * k, 64.0f))));
  const auto* rt = o->getComponent<eng::RectTransform>();
  if (rt) key.wrapWidth = std::max(0, static_cast<int>(std::floor(rt->size.x * k)));
  Color oc = desaturated(times(t.outlineColor, ctx.mul), ctx.desaturate);
  // the outline fades with its text
  oc.a *= c.a;
  // texts are laid out while the frame has time; the rest keep their old pictures
  bool postponed = false;
  const TextImage& img =
      texts_.get(&t, key, toRgba8(c), key.outline > 0 ? toRgba8(oc) : 0, timeLeft(), &postponed);
  if (postponed) ++leftOut_;
  // a text with no picture yet is missing from the frame; one kept from before shows
  if (postponed && img.empty()) ++missing_;
  note(o, true, !(postponed && img.empty()));
  if (img.empty()) return;

  const eng::Vec2 sc = o->worldScale();
  const float fx = std::fabs(sc.x) * ctx.affine.a, fy = std::fabs(sc.y) * ctx.affine.a;
  const float w = static_cast<float>(img.width) * fx, h = static_cast<float>(img.height) * fy;
  const float m = static_cast<float>(img.margin) * fx;
  FRect r{};
  if (rt) {
    r = toPixels(rt->canvasBox(), ctx.affine);
  } else {
    const eng::Vec3 p = o->worldPosition();
    const eng::Vec2 px = vp_.toPixels({p.x, p.y});
    r = {ctx.affine.x(px.x), ctx.affine.y(px.y), ctx.affine.x(px.x), ctx.affine.y(px.y)};
  }
  float x = (r.x0 + r.x1) * 0.5f - w * 0.5f;
  if (t.align == eng::Align::Left) x = r.x0 - m;
  if (t.align == eng::Align::Right) x = r.x1 - w + m;
  float y = (r.y0 + r.y1) * 0.5f - h * 0.5f;
  // unscaled text lands on whole pixels and stays sharp
  if (std::fabs(fx - 1.0f) < 1e-3f && std::fabs(fy - 1.0f) < 1e-3f) {
    x = std::round(x);
    y = std::round(y);
  }
  setClip(ctx.clip);
  const SDL_FRect d{x, y, w, h};
  const float angle = sdlAngle(o->worldRotationZ());
  const SDL_FPoint centre{(r.x0 + r.x1) * 0.5f - x, (r.y0 + r.y1) * 0.5f - y};
  const SDL_Rect all{0, 0, img.width, img.height};
  // a fading text is faded as it is drawn
  const SDL_Color fade{255, 255, 255, img.alpha};
  if (std::fabs(angle) < 0.01f)
    target_->draw(*img.picture, all, d, fade);
  else
    target_->drawTurned(*img.picture, all, d, centre, -angle, false, false, fade);
}

void Painter::drawPanel(const FRect& r, float radius, Color c) {
  // Edges are rounded rather than the size, so two panels sharing an edge meet without a gap: 10.4
  // to 20.6 becomes 10 to 21.
  const int x0 = static_cast<int>(std::lround(r.x0)), y0 = static_cast<int>(std::lround(r.y0));
  const int x1 = static_cast<int>(std::lround(r.x1)), y1 = static_cast<int>(std::lround(r.y1));
  const int w = x1 - x0, h = y1 - y0;
  const uint8_t a = to8(c.a);
  if (w <= 0 || h <= 0 || a == 0) return;
  int R = static_cast<int>(std::lround(std::max(0.0f, radius)));
  // A radius of at most half of each side keeps the corner squares from overlapping.
  R = std::min({R, w / 2, h / 2, 1024});
  const SDL_Color colour = color8(c);
  const Picture* corner = R > 0 ? disc(R) : nullptr;
  // Without a radius, or if the disc could not be made, the panel is a plain rectangle.
  if (!corner) {
    target_->fill({x0, y0, w, h}, colour);
    return;
  }
  // four quarter discs in the corners, three rectangles between them
  const SDL_Rect q[4] = {{0, 0, R, R}, {R, 0, R, R}, {0, R, R, R}, {R, R, R, R}};
  const SDL_Rect at[4] = {{x0, y0, R, R}, {x1 - R, y0, R, R}, {x0, y1 - R, R, R}, {x1 - R, y1 - R, R, R}};
  for (int i = 0; i < 4; ++i) {
    const SDL_FRect to{static_cast<float>(at[i].x), static_cast<float>(at[i].y), static_cast<float>(R),
                       static_cast<float>(R)};
    target_->draw(*corner, q[i], to, colour);
  }
  // The pieces touch but do not overlap, so a translucent panel has no darker bands. For 100 by 40
  // with R 10, the two strips are 80 by 10 and the middle is 100 by 20.
  if (w - 2 * R > 0) {
    target_->fill({x0 + R, y0, w - 2 * R, R}, colour);
    target_->fill({x0 + R, y1 - R, w - 2 * R, R}, colour);
  }
  if (h - 2 * R > 0) target_->fill({x0, y0 + R, w, h - 2 * R}, colour);
}

}  // namespace front
