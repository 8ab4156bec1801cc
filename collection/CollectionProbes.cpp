// The readers value(NAME), black(NAME), sprite(NAME), wardrobe(...) and browser(...),
// and the switch `service browser record|open`.
#include "collection/CollectionProbes.h"

#include <string>
#include <vector>

#include "collection/CsAvataManager.h"
#include "engine/Renderers.h"
#include "engine/Ui.h"
#include "core/Services.h"
#include "engine/World.h"
#include "platform/OpenUrl.h"

namespace {

using Value = eng::ProbeValue;

// The lookup with false goes first, and the one with true only fills in when it finds nothing, so
// an object the first can see wins over a namesake only the second would return.
eng::GameObject* findAny(eng::World& w, const std::string& name) {
  if (auto* o = w.find(name, false)) return o;
  return w.find(name, true);
}

// The addresses this game handed to the browser while scripts record them.
struct OpenedAddresses {
  // In the order they were handed over, oldest first; refused addresses are left out.
  std::vector<std::string> opened;
};

bool switchBrowser(eng::World& w, const std::string&, const std::string& arg) {
  if (arg == "record") {
    w.slot<OpenedAddresses>().opened.clear();
    // the address still passes the same check before it is recorded
    services(w).openUrl = [&w](const std::string& url) {
      if (!plat::isOpenableUrl(url)) return false;
      w.slot<OpenedAddresses>().opened.push_back(url);
      return true;
    };
    return true;
  }
  if (arg == "open") {
    services(w).openUrl = [](const std::string& url) { return plat::openUrl(url); };
    return true;
  }
  return false;
}

// Two kinds of empty answer: "last" with nothing recorded is a missing value, while a word this
// reader does not know gives nullopt.
std::optional<Value> readBrowser(eng::World& w, const std::string& arg) {
  const auto& opened = w.slot<OpenedAddresses>().opened;
  if (arg == "count") return Value::integer(static_cast<int64_t>(opened.size()));
  if (arg == "last") return opened.empty() ? Value::missing() : Value::text(opened.back());
  return std::nullopt;
}

std::optional<Value> readValue(eng::World& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  // The slider is asked first, so an object carrying both components answers with the slider's
  // value and not the image's fill.
  if (auto* s = o->getComponent<eng::Slider>()) return Value::real(s->value);
  if (auto* i = o->getComponent<eng::Image>()) return Value::real(i->fillAmount);
  return std::nullopt;
}

std::optional<Value> readBlack(eng::World& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  // Exact comparison with alpha ignored: the locked silhouette {0, 0, 0, 1} is black, a colour
  // with r = 0.01 is not.
  auto black = [](eng::Color c) { return c.r == 0 && c.g == 0 && c.b == 0; };
  if (auto* i = o->getComponent<eng::Image>()) return Value::flag(black(i->color));
  if (auto* s = o->getComponent<eng::SpriteRenderer>()) return Value::flag(black(s->color));
  return std::nullopt;
}

std::optional<Value> readSprite(eng::World& h, const std::string& name) {
  eng::GameObject* o = findAny(h, name);
  if (!o) return std::nullopt;
  eng::Sprite s;
  if (auto* i = o->getComponent<eng::Image>()) s = i->sprite;
  else if (auto* r = o->getComponent<eng::SpriteRenderer>()) s = r->sprite;
  else return std::nullopt;
  // A component with an empty sprite slot reads as missing; nullopt is kept for no object or no
  // picture component.
  return s ? Value::text(s->key) : Value::missing();
}

std::optional<Value> readWardrobe(eng::World& h, const std::string& arg) {
  CsAvataManager* m = h.findComponent<CsAvataManager>(false);
  if (!m) return std::nullopt;
  if (arg == "avatars") return Value::integer(static_cast<int64_t>(m->csAvataItems.size()));
  if (arg == "bullets") return Value::integer(static_cast<int64_t>(m->csBulletItems.size()));
  // Worked out at the moment of reading, without leaving the wardrobe.
  if (arg == "returnScene") return Value::text(m->returnScene());
  return std::nullopt;
}

}  // namespace

void registerCollectionProbes(eng::Probes& probes) {
  probes.addReader("value", readValue);
  probes.addReader("black", readBlack);
  probes.addReader("sprite", readSprite);
  probes.addReader("wardrobe", readWardrobe);
  probes.addReader("browser", readBrowser);
  probes.addWriter("service:browser", switchBrowser);
}
