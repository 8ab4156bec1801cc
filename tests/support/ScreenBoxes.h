// Rectangles on the canvas as a player sees them: the window, the head-up display's
// pictures and words, and the part of a floating number's rectangle that its digits
// cover, for tests that check what is in view and what covers what.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "engine/World.h"

namespace screen {

using Box = eng::RectTransform::Box;

// The canvas every window shows whole (the picture is letterboxed to 16:9).
inline constexpr Box kWindow{-640, -360, 640, 360};

inline Box boxOf(const eng::GameObject* o) { return o->getComponent<eng::RectTransform>()->canvasBox(); }

inline bool inside(const Box& in, const Box& out) {
  return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
}

// The area two boxes share (0 when they do not meet).
inline float overlap(const Box& a, const Box& b) {
  const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return w > 0 && h > 0 ? w * h : 0.0f;
}

// The shown objects of the head-up display (the canvas named "canvas": buttons, pills,
// marks and their captions) that `keep` takes.
template <class Keep>
std::vector<const eng::GameObject*> hudObjects(eng::World& w, Keep keep) {
  std::vector<const eng::GameObject*> out;
  const eng::GameObject* hud = w.find("canvas");
  if (!hud) return out;
  std::vector<const eng::GameObject*> todo{hud};
  while (!todo.empty()) {
    const eng::GameObject* o = todo.back();
    todo.pop_back();
    for (const eng::GameObject* c : o->children()) {
      if (!c->activeInHierarchy()) continue;
      if (keep(*c)) out.push_back(c);
      todo.push_back(c);
    }
  }
  return out;
}

// Every shown picture and every shown word of the head-up display.
inline std::vector<const eng::GameObject*> hudParts(eng::World& w) {
  return hudObjects(w, [](const eng::GameObject& c) {
    const auto* t = c.getComponent<eng::Text>();
    return c.getComponent<eng::Image>() || (t && !t->text.empty());
  });
}

// The canvas box a shown number's digits cover: at most 0.6 of the size for a digit,
// 0.5 for a comma, 1.25 of it high, and the outline around (the bold Korean fonts we
// ship draw less), centred or aligned in its rectangle as the text says.
inline Box digitsBox(const eng::GameObject* o) {
  const auto* t = o->getComponent<eng::Text>();
  const Box r = boxOf(o);
  float em = 0;
  for (char c : t->text) em += c >= '0' && c <= '9' ? 0.6f : 0.5f;
  const float rim = t->outline ? t->outlineWidth + 1.0f : 1.0f;
  const float w = t->fontSize * em + 2 * rim, h = t->fontSize * 1.25f + 2 * rim;
  const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
  float x0 = cx - w * 0.5f;
  if (t->align == eng::Align::Left) x0 = r.x0;
  if (t->align == eng::Align::Right) x0 = r.x1 - w;
  return {x0, cy - h * 0.5f, x0 + w, cy + h * 0.5f};
}

// The floating numbers shown now, in the scene now running.
inline std::vector<const eng::GameObject*> shownNumbers(eng::World& w) {
  std::vector<const eng::GameObject*> out;
  for (const eng::GameObject* o : w.findAll("hudText", false))
    if (o->sceneId() == w.sceneId() && o->activeInHierarchy() && !o->getComponent<eng::Text>()->text.empty())
      out.push_back(o);
  return out;
}

// A number is seen: all of it in the window and none of it under the head-up display.
inline bool seen(const Box& b, const std::vector<const eng::GameObject*>& hud) {
  if (!inside(b, kWindow)) return false;
  for (const eng::GameObject* h : hud)
    if (overlap(b, boxOf(h)) > 0) return false;
  return true;
}

}  // namespace screen
