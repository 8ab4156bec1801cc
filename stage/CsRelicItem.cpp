// Drawing a relic entry.
#include "stage/CsRelicItem.h"

#include "core/Manager.h"

// Looks up the label once, then redraws on enabling and every frame from the manager's Relic
// count, so entry 3 shows as held whenever Relic is 3 or more.
void CsRelicItem::onEnable() {
  if (!setText)
    if (eng::GameObject* o = Text.get()) setText = o->getComponent<eng::Text>();
  Setting();
}

void CsRelicItem::update() { Setting(); }

void CsRelicItem::Setting() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  const bool held = m->user.Relic >= index;
  if (eng::Image* img = image.get()) img->color = held ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 1};
  if (eng::Text* t = setText.get()) {
    std::string s = held ? get : set + std::string(kNotHeldSuffix);
    if (t->text != s) t->text = std::move(s);
  }
}
