// User-interface widgets: objects under a Canvas, placed in canvas units (the
// reference screen of 1280 x 720, origin at the centre, y up).
#pragma once
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Sprite.h"

namespace eng {

class Canvas : public Component {
 public:
  int sortingOrder = 0;  // canvases with a higher order draw on top
};

class RectTransform : public Component {
 public:
  Vec2 size{100, 40};
  Vec2 pivot{0.5f, 0.5f};
  // The rectangle in canvas units (centre-origin screen space), scale applied.
  struct Box {
    float x0, y0, x1, y1;
    [[nodiscard]] bool contains(Vec2 q) const noexcept { return q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1; }
  };
  [[nodiscard]] Box canvasBox() const;
  [[nodiscard]] bool contains(Vec2 canvasPoint) const;
};

// A call to a component's operation by name, or a plain function.
struct Binding {
  Ref<Component> target;
  std::string op;
  std::string arg;
  std::function<void()> fn;
  [[nodiscard]] bool empty() const { return !fn && op.empty(); }
  void operator()() const;
};

enum class Align : uint8_t { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  float fontSize = 28;
  Color color{1, 1, 1, 1};
  Align align = Align::Center;
  bool bold = false;
  bool outline = false;
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 2;
  bool raycastTarget = false;
};

// The language texts are shown in. The game writes its own language into Text::text
// (what scripts, tests and saves see); while `other` is on, each text is shown as
// `translate` gives it, as it is drawn. Kept in a slot of the world.
struct TextLanguage {
  bool other = false;
  std::function<const std::string&(const std::string&)> translate;
};
// What `t` shows on the screen: its text, or the text's translation while the world's
// language is another.
[[nodiscard]] const std::string& shownText(const Text& t);

class Image : public Component {
 public:
  Sprite sprite;
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Horizontal fill from the left, 0..1 (a time bar).
  float fillAmount = 1;
  bool preserveAspect = false;
  // Without a sprite the image is a rounded panel of this corner radius.
  float cornerRadius = 12;
  void setNativeSize();
};

class Button : public Component {
 public:
  bool interactable = true;
  Binding onClick;
  Binding onDown;  // press
  Binding onUp;    // release
  Color normalTint{1, 1, 1, 1};
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.55f, 0.55f, 0.55f, 0.8f};
  // Drawn greyed as one that cannot be pressed, though it still answers a press: a
  // shut door that says why it is shut when it is knocked on.
  bool looksDisabled = false;
  // Whether the player sees a button that cannot be pressed.
  [[nodiscard]] bool drawnDisabled() const noexcept { return !interactable || looksDisabled; }
  [[nodiscard]] bool pressed() const noexcept { return pressed_; }
  // A full tap as a player makes it: press, release, click. Nothing when not
  // interactable.
  void click();
  void press();
  void release(bool stillOver);
  // Where the button takes a touch: its own rectangle grown about its centre to the
  // world's touch target size each way (nothing grows with a mouse), then moved in
  // from its canvas's edge, so that none of it lies off the screen. Empty (all zero)
  // for a button without a rectangle.
  [[nodiscard]] RectTransform::Box touchBox() const;

 private:
  bool pressed_ = false;
};

class Slider : public Component {
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  Color backColor{0.1f, 0.12f, 0.2f, 0.9f};
  Color fillColor{0.3f, 0.8f, 1.0f, 1};
  [[nodiscard]] float normalized() const;
};

// A scroll view: drags move `content` within the view's rectangle, up and down, or
// left and right when `horizontal` is set (then the content hangs from the view's
// left edge and is `contentWidth` wide).
class ScrollRect : public Component {
 public:
  Ref<GameObject> content;
  float contentHeight = 0;
  bool horizontal = false;
  float contentWidth = 0;
  // Scrolls by `d` canvas units along the view's axis, towards the later content
  // (down a vertical list, right along a horizontal one), within the content.
  void scrollBy(float d);
};

class EventSystem : public Component {
 public:
  int pixelDragThreshold = 10;
};

}  // namespace eng

namespace eng {
struct Camera;
// A screen point (origin bottom left, the reference resolution) in the local space
// of a canvas rectangle. False when the rectangle cannot take it.
bool screenPointToLocalPointInRectangle(const GameObject* rect, Vec2 screen, const Camera& cam, Vec2& out);
}  // namespace eng
