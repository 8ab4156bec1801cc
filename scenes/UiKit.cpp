// Scene-building blocks over the engine's widgets and the art catalogue.
#include "scenes/UiKit.h"

#include "scenes/Art.h"

namespace ui {

namespace {

// Follows its condition every frame: the look and the mark, never the button's
// interactable flag, which stays the controller's.
class DisabledLook : public eng::Component {
 public:
  eng::Ref<eng::Button> button;
  std::function<bool()> when;
  eng::Ref<eng::GameObject> mark;
  void onEnable() override { follow(); }
  void update() override { follow(); }

 private:
  void follow() {
    eng::Button* b = button.get();
    if (!b || !when) return;
    const bool off = when();
    b->looksDisabled = off;
    if (eng::GameObject* m = mark.get(); m && m->activeSelf() != off) m->setActive(off);
  }
};

}  // namespace

// Builds interface objects in layers: node makes a placed rectangle under a parent, image and text
// each put one drawable on a new node, and panel, dimmer, button and iconButton start from image.
// The tree hangs from the parentless object that canvas makes. The widget builders return the
// component they added, so a caller goes through gameObject() to nest children and sets on the
// component whatever the arguments leave out. Nothing is remembered between calls, and a parent
// must not be null.
eng::Binding op(eng::Component* target, std::string o, std::string arg) {
  eng::Binding b;
  b.target = target;
  b.op = std::move(o);
  b.arg = std::move(arg);
  return b;
}

eng::GameObject* canvas(eng::World& w, std::string name, int order) {
  eng::GameObject* c = w.createObject(std::move(name));
  c->addComponent<eng::Canvas>()->sortingOrder = order;
  c->addComponent<eng::RectTransform>()->size = {1280, 720};
  return c;
}

eng::GameObject* node(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size) {
  eng::GameObject* o = parent->world().createObject(std::move(name), parent);
  o->localPosition = {pos.x, pos.y, 0};
  o->addComponent<eng::RectTransform>()->size = size;
  return o;
}

eng::Image* image(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, eng::Sprite sprite,
                  eng::Color color) {
  eng::GameObject* o = node(parent, std::move(name), pos, size);
  auto* img = o->addComponent<eng::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  return img;
}

eng::Image* panel(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, int style) {
  // The art is asked for in whole units while the rectangle keeps its fraction: a width of 200.6
  // gets art 200 wide.
  return image(parent, std::move(name), pos, size,
               art::panel(static_cast<int>(size.x), static_cast<int>(size.y), style));
}

eng::Image* dimmer(eng::GameObject* parent, std::string name, float alpha) {
  // Matches the rectangle canvas sets, so it covers the screen only under a parent centred on the
  // canvas; an offset parent would shift it.
  eng::Image* img = image(parent, std::move(name), {0, 0}, {1280, 720}, nullptr, {0, 0, 0.02f, alpha});
  // Rounded corners would leave the screen's corners undimmed.
  img->cornerRadius = 0;
  return img;
}

eng::Text* text(eng::GameObject* parent, std::string name, std::string str, eng::Vec2 pos, eng::Vec2 size,
                float fontSize, eng::Color color, eng::Align align) {
  eng::GameObject* o = node(parent, std::move(name), pos, size);
  auto* t = o->addComponent<eng::Text>();
  t->text = std::move(str);
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  // the dark outline lifts light letters off busy pictures; around dark letters (on a
  // gold banner or a silver badge) it only thickens and muddies their strokes
  t->outline = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b > 0.3f;
  t->outlineColor = {0.02f, 0.03f, 0.1f, 0.85f};
  t->outlineWidth = 2;
  return t;
}

eng::Button* button(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, int style,
                    std::string label, eng::Binding onClick, float fontSize, std::string labelName) {
  eng::Image* bg = image(parent, std::move(name), pos, size,
                         art::button(static_cast<int>(size.x), static_cast<int>(size.y), style));
  auto* b = bg->gameObject()->addComponent<eng::Button>();
  b->onClick = std::move(onClick);
  // An empty label still gets its text child when labelName is not the default, so that it can be
  // filled later: "" with "price" makes an empty "price" text, "" with "label" makes none.
  if (!label.empty() || labelName != "label")
    text(bg->gameObject(), std::move(labelName), std::move(label), {0, 0}, {size.x - 12, size.y - 6}, fontSize);
  return b;
}

eng::Button* iconButton(eng::GameObject* parent, std::string name, eng::Vec2 pos, float d, std::string_view icon,
                        eng::Binding onClick) {
  eng::Image* bg = image(parent, std::move(name), pos, {d, d}, art::button(static_cast<int>(d), static_cast<int>(d), 0));
  auto* b = bg->gameObject()->addComponent<eng::Button>();
  b->onClick = std::move(onClick);
  // The icon covers 0.7 of the diameter, 70 on a disc of 100. It lets touches through to the disc,
  // which carries the Button.
  image(bg->gameObject(), "icon", {0, 0}, {d * 0.7f, d * 0.7f}, art::icon(icon))->raycastTarget = false;
  return b;
}

void looksDisabledWhile(eng::Button* b, std::function<bool()> when, eng::GameObject* mark) {
  if (!b) return;
  auto* look = b->gameObject()->addComponent<DisabledLook>();
  look->button = b;
  look->when = std::move(when);
  look->mark = mark;
  if (mark) mark->setActive(false);
}

// Null for a null button, for one made without a label, or when the child found has no Text, so
// check the result before use.
eng::Text* labelOf(eng::Button* b, std::string_view labelName) {
  if (!b) return nullptr;
  eng::GameObject* l = b->gameObject()->find(labelName);
  return l ? l->getComponent<eng::Text>() : nullptr;
}

}  // namespace ui
