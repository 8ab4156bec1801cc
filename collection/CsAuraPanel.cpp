// Aura rows: "n / m" and the bar in both states, the picture black and the wear
// button hidden until the lifetime kills of the aura's planet kind reach m.
#include "collection/CsAuraPanel.h"

#include <string>

#include "core/Manager.h"
#include "engine/Format.h"
#include "field/CsGameManager.h"

namespace {
template <class T>
T* entry(const std::vector<eng::Ref<T>>& list, int k) {
  return k >= 1 && static_cast<size_t>(k) <= list.size() ? list[static_cast<size_t>(k - 1)].get() : nullptr;
}
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

CsAuraPanel::CsAuraPanel() {
  bindOp("auar1", [this](std::string_view) { auar1(); });
  bindOp("auar2", [this](std::string_view) { auar2(); });
  bindOp("auar3", [this](std::string_view) { auar3(); });
  bindOp("auar4", [this](std::string_view) { auar4(); });
  bindOp("auar5", [this](std::string_view) { auar5(); });
  bindOp("putAura", [this](std::string_view a) {
    if (auto p = eng::parseInt32(a)) putAura(*p);
  });
}

int64_t CsAuraPanel::kills(const userInfo& u, int k) noexcept {
  switch (k) {
    case 1: return u.tPlanet1;
    case 2: return u.tPlanet2;
    case 3: return u.tPlanet3;
    case 4: return u.tPlanet4;
    case 5: return u.tPlanet5;
    default: return 0;
  }
}

bool CsAuraPanel::unlocked(const userInfo& u, int k) const noexcept {
  if (k < 1 || k > kAuras) return false;
  return kills(u, k) >= planetCount[static_cast<size_t>(k - 1)];
}

void CsAuraPanel::onEnable() { refreshAll(); }

void CsAuraPanel::update() { refreshAll(); }

void CsAuraPanel::refreshAll() {
  auar1();
  auar2();
  auar3();
  auar4();
  auar5();
}

void CsAuraPanel::auar1() { auar(1); }
void CsAuraPanel::auar2() { auar(2); }
void CsAuraPanel::auar3() { auar(3); }
void CsAuraPanel::auar4() { auar(4); }
void CsAuraPanel::auar5() { auar(5); }

void CsAuraPanel::auar(int k) {
  const Manager* mgr = Manager::of(world());
  if (!mgr || k < 1 || k > kAuras) return;
  const int64_t n = kills(mgr->user, k);
  const int32_t m = planetCount[static_cast<size_t>(k - 1)];
  if (eng::Text* t = entry(texts, k)) t->text = std::to_string(n) + " / " + std::to_string(m);
  // a threshold of 0 or less is no threshold: the bar stands full
  if (eng::Slider* s = entry(sliders, k)) s->value = m > 0 ? static_cast<float>(n) / static_cast<float>(m) : 1.0f;
  const bool open = n >= m;
  if (eng::Image* img = entry(sprites, k)) img->color = open ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 1};
  if (eng::Slider* s = entry(sliders, k)) show(s->gameObject(), !open);
  show(entry(oneLineText, k), !open);
  show(entry(twoLineText, k), !open);
  show(entry(threeLineText, k), open);
  show(entry(slidersButton, k), open);
}

void CsAuraPanel::putAura(int p) {
  Manager* m = Manager::of(world());
  // a locked aura has no wear button, and no other way wears it either
  if (!m || !unlocked(m->user, p)) return;
  for (size_t i = 1; i <= puttexts.size(); ++i)
    if (eng::Text* t = puttexts[i - 1].get()) t->text = static_cast<int>(i) == p ? "착용중" : "착 용";
  m->user.putAura = p;
  // written at once: leaving through the exit dialog writes nothing, and the choice
  // would be lost until the next planet falls
  m->SaveUserInfo();
  if (CsGameManager* g = csGame.get()) g->putAura();
}
