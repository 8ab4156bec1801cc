// The dump of a game's state and its hash.
#include "host/StateDump.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Ui.h"
#include "engine/Utf8.h"

namespace host {

std::string dumpJson(eng::World& w) {
  using nlohmann::ordered_json;
  eng::World::Scope scope(w);
  ordered_json j;
  j["time"] = w.time();
  j["frame"] = w.frameCount();
  // Texts from a record may hold any bytes: those that are no UTF-8 show as \xNN,
  // as `expect` shows them, and the line stays JSON.
  j["scene"] = eng::escapeBadBytes(w.sceneName());
  for (const auto& [name, section] : w.probes().sections()) {
    auto text = section(w);
    if (!text) continue;
    const std::string escaped = eng::escapeBadBytes(*text, "\\\\");
    ordered_json v = ordered_json::parse(escaped, nullptr, false);
    // A section that is no JSON at all is shown as its text.
    j[name] = v.is_discarded() ? ordered_json(eng::escapeBadBytes(*text)) : std::move(v);
  }
  ordered_json objs = ordered_json::array();
  for (auto* o : w.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* t = o->getComponent<eng::Text>();
    if (o->name.empty() && !t) continue;
    ordered_json e;
    e["name"] = eng::escapeBadBytes(o->name);
    if (t) e["text"] = eng::escapeBadBytes(t->text);
    if (auto* b = o->getComponent<eng::Button>()) e["interactable"] = b->interactable;
    objs.push_back(std::move(e));
  }
  j["objects"] = std::move(objs);
  return j.dump();
}

std::string comparableDump(const std::string& dump) {
  auto j = nlohmann::ordered_json::parse(dump, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return dump;
  if (auto r = j.find("record"); r != j.end() && r->is_object()) {
    if (r->contains("Id")) (*r)["Id"] = "<player id>";
    if (r->contains("userName")) (*r)["userName"] = "<player name>";
  }
  return j.dump();
}

uint64_t fnv1a64(std::string_view bytes) noexcept {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

uint64_t stateHash(eng::World& world) { return fnv1a64(comparableDump(dumpJson(world))); }

std::string hashText(uint64_t v) {
  char buf[19];
  std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace host
