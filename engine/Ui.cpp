// Widget behaviour: rectangles, bindings, buttons, sliders and scroll views.
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/World.h"

namespace eng {

const std::string& shownText(const Text& t) {
  const GameObject* o = t.gameObject();
  const TextLanguage* language = o ? o->world().findSlot<TextLanguage>() : nullptr;
  if (!language || !language->other || !language->translate) return t.text;
  return language->translate(t.text);
}

// Gives widgets their geometry and reactions: rectangles come from an object's world position,
// scale and pivot, buttons turn a press and release into binding calls, and scroll views shift
// their content's local position within limits. A button's click depends on an accepted press()
// before release(), which pressed_ records between the two.
RectTransform::Box RectTransform::canvasBox() const {
  const GameObject* o = gameObject();
  const Vec3 p = o->worldPosition();
  const Vec2 s = o->worldScale();
  // The absolute scale keeps x0 <= x1 and y0 <= y1 for a mirrored object, as contains() needs.
  const float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
  const float x0 = p.x - w * pivot.x, y0 = p.y - h * pivot.y;
  return {x0, y0, x0 + w, y0 + h};
}

bool RectTransform::contains(Vec2 q) const { return canvasBox().contains(q); }

void Binding::operator()() const {
  // A plain function wins over a named operation; with neither a function nor a living target the
  // call does nothing.
  if (fn) {
    fn();
    return;
  }
  if (Component* c = target.get()) c->invoke(op, arg);
}

void Image::setNativeSize() {
  if (!sprite) return;
  if (auto* rt = gameObject()->getComponent<RectTransform>())
    rt->size = {static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
}

void Button::press() {
  if (!interactable || !isActiveAndEnabled()) return;
  pressed_ = true;
  if (!onDown.empty()) onDown();
}

void Button::release(bool stillOver) {
  if (!pressed_) return;
  // Cleared before the handlers run, so a nested release() from one of them does nothing.
  pressed_ = false;
  if (!onUp.empty()) onUp();
  // the release handler may have switched the button off
  if (stillOver && interactable && isActiveAndEnabled() && !onClick.empty()) {
    playSound(world(), Sfx::Button);
    onClick();
  }
}

void Button::click() {
  if (!interactable || !isActiveAndEnabled()) return;
  press();
  release(true);
}

namespace {
// One axis of a touch area: [lo, hi] grown about its middle to `least`, then moved in
// towards [edgeLo, edgeHi] by no more than it grew, so the picture stays inside.
void growAxis(float& lo, float& hi, float least, float edgeLo, float edgeHi) {
  const float slack = (least - (hi - lo)) * 0.5f;
  if (!(slack > 0)) return;
  const float ownLo = lo, ownHi = hi;
  lo -= slack;
  hi += slack;
  if (lo < edgeLo && hi < edgeHi) {
    const float d = std::min({edgeLo - lo, edgeHi - hi, ownLo - lo});
    lo += d;
    hi += d;
  } else if (hi > edgeHi && lo > edgeLo) {
    const float d = std::min({hi - edgeHi, lo - edgeLo, hi - ownHi});
    lo -= d;
    hi -= d;
  }
}
}  // namespace

RectTransform::Box Button::touchBox() const {
  const GameObject* o = gameObject();
  const auto* rt = o->getComponent<RectTransform>();
  if (!rt) return {0, 0, 0, 0};
  RectTransform::Box b = rt->canvasBox();
  const float least = o->world().touchTargetSize();
  if (!(least > 0)) return b;
  // the canvas the button is drawn on bounds what the screen shows of it
  RectTransform::Box edge{-1e30f, -1e30f, 1e30f, 1e30f};
  for (const GameObject* a = o->parent(); a; a = a->parent())
    if (a->getComponent<Canvas>()) {
      if (const auto* crt = a->getComponent<RectTransform>()) edge = crt->canvasBox();
      break;
    }
  growAxis(b.x0, b.x1, least, edge.x0, edge.x1);
  growAxis(b.y0, b.y1, least, edge.y0, edge.y1);
  return b;
}

float Slider::normalized() const {
  // An empty or reversed range reads as 0 and avoids a division by zero.
  if (maxValue <= minValue) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void ScrollRect::scrollBy(float dy) {
  GameObject* c = content.get();
  auto* rt = gameObject()->getComponent<RectTransform>();
  if (!c || !rt) return;
  if (horizontal) {
    // content hangs from the left edge of the view; x falls as it scrolls left
    const float maxScroll = std::max(0.0f, contentWidth - rt->size.x);
    const float left = -rt->size.x * rt->pivot.x;
    // For a view 200 wide with pivot 0.5, left is -100; content at -100 scrolled by 30 gets offset
    // 30 and moves to -130.
    const float offset = std::clamp(left - c->localPosition.x + dy, 0.0f, maxScroll);
    c->localPosition.x = left - offset;
    return;
  }
  // content hangs from the top of the view; y grows as it scrolls up
  const float maxScroll = std::max(0.0f, contentHeight - rt->size.y);
  const float top = rt->size.y * (1.0f - rt->pivot.y);
  float offset = c->localPosition.y - top + dy;
  // Content shorter than the view has maxScroll 0 and stays pinned to the top.
  offset = std::clamp(offset, 0.0f, maxScroll);
  c->localPosition.y = top + offset;
}

}  // namespace eng

#include "engine/Renderers.h"

namespace eng {
bool screenPointToLocalPointInRectangle(const GameObject* rect, Vec2 screen, const Camera& cam, Vec2& out) {
  if (!rect) return false;
  // Moves the origin from the bottom left corner to the centre, so (640, 360) on a 1280 x 720
  // screen becomes (0, 0); the camera's position plays no part.
  const Vec3 canvasPoint{screen.x - cam.screenWidth * 0.5f, screen.y - cam.screenHeight * 0.5f, 0};
  const Vec3 local = rect->inverseTransformPoint(canvasPoint);
  out = {local.x, local.y};
  return true;
}
}  // namespace eng
