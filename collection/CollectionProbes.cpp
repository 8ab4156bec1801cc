// The readers value(NAME), black(NAME), sprite(NAME), wardrobe(...) and browser(...),
// and the switch `service browser record|open`.
#include "collection/CollectionProbes.h"

#include <mutex>
#include <string>
#include <vector>

#include "collection/CsAvataManager.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "headless/Scenario.h"
#include "platform/OpenUrl.h"

namespace {

using scenario::Value;

eng::GameObject* findAny(GameHost& h, const std::string& name) {
  if (auto* o = h.world().find(name, false)) return o;
  return h.world().find(name, true);
}

// The addresses handed to the browser while scripts record them.
struct Browser {
  std::mutex mutex;
  std::vector<std::string> opened;
};
Browser& browser() {
  static Browser b;
  return b;
}

std::optional<Value> switchBrowser(GameHost&, const std::string& arg) {
  if (arg == "record") {
    {
      std::lock_guard lock(browser().mutex);
      browser().opened.clear();
    }
    plat::setUrlLauncher([](const std::string& url) {
      std::lock_guard lock(browser().mutex);
      browser().opened.push_back(url);
      return true;
    });
    return Value::flag(true);
  }
  if (arg == "open") {
    plat::setUrlLauncher({});
    return Value::flag(true);
  }
  return std::nullopt;
}

std::optional<Value> readBrowser(GameHost&, const std::string& arg) {
  std::lock_guard lock(browser().mutex);
  if (arg == "count") return Value::integer(static_cast<int64_t>(browser().opened.size()));
  if (arg == "last") return browser().opened.empty() ? Value::missing() : Value::text(browser().opened.back());
  return std::nullopt;
}

std::optional<Value> readValue(GameHost& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  if (auto* s = o->getComponent<eng::Slider>()) return Value::real(s->value);
  if (auto* i = o->getComponent<eng::Image>()) return Value::real(i->fillAmount);
  return std::nullopt;
}

std::optional<Value> readBlack(GameHost& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  auto black = [](eng::Color c) { return c.r == 0 && c.g == 0 && c.b == 0; };
  if (auto* i = o->getComponent<eng::Image>()) return Value::flag(black(i->color));
  if (auto* s = o->getComponent<eng::SpriteRenderer>()) return Value::flag(black(s->color));
  return std::nullopt;
}

std::optional<Value> readSprite(GameHost& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  eng::Sprite s;
  if (auto* i = o->getComponent<eng::Image>()) s = i->sprite;
  else if (auto* r = o->getComponent<eng::SpriteRenderer>()) s = r->sprite;
  else return std::nullopt;
  return s ? Value::text(s->key) : Value::missing();
}

std::optional<Value> readWardrobe(GameHost& h, const std::string& arg) {
  CsAvataManager* m = h.world().findComponent<CsAvataManager>(false);
  if (!m) return std::nullopt;
  if (arg == "avatars") return Value::integer(static_cast<int64_t>(m->csAvataItems.size()));
  if (arg == "bullets") return Value::integer(static_cast<int64_t>(m->csBulletItems.size()));
  if (arg == "returnScene") return Value::text(m->returnScene());
  return std::nullopt;
}

}  // namespace

void registerCollectionProbes() {
  scenario::registerProbe("value", readValue);
  scenario::registerProbe("black", readBlack);
  scenario::registerProbe("sprite", readSprite);
  scenario::registerProbe("wardrobe", readWardrobe);
  scenario::registerProbe("browser", readBrowser);
  scenario::registerProbe("service:browser", switchBrowser);
}
