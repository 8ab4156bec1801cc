// Achievement list items.
#include "field/CsAchievementItem.h"

#include "core/Manager.h"
#include "engine/Format.h"

// Shows one achievement's progress from the player's record. Setting without arguments fetches the
// live record and passes it to the overload, which lets kindOf choose the display; progress then
// fills the bar and calls finished once the target is reached.
CsAchievementItem::CsAchievementItem() {
  bindOp("Setting", [this](std::string_view) { Setting(); });
}

CsAchievementItem::Kind CsAchievementItem::kindOf(int32_t index) noexcept {
  const int32_t n = index + 1;
  if (n == 3 || n == 8 || n == 11 || n == 18) return Kind::Gold;
  if (n == 20) return Kind::All;
  return Kind::Counter;
}

void CsAchievementItem::finished() {
  // nothing ever switches an item back
  if (auto* o = looks[0].get()) o->setActive(false);
  if (auto* o = looks[1].get()) o->setActive(true);
}

void CsAchievementItem::progress(int64_t v) {
  if (auto* s = slider.get()) {
    // Both sides become float before the division, so 3 of 4 gives 0.75; a zero target shows a
    // full bar instead of dividing by zero.
    s->value = t != 0 ? static_cast<float>(v) / static_cast<float>(t) : 1.0f;
  }
  if (v >= t) finished();
}

void CsAchievementItem::Setting() {
  if (const Manager* m = Manager::of(world())) Setting(m->user);
}

void CsAchievementItem::Setting(const userInfo& u) {
  if (index < 0 || index >= static_cast<int32_t>(kAchievementCount)) return;
  const int32_t n = index + 1;
  switch (kindOf(index)) {
    case Kind::Counter: {
      const int64_t v = achievementCounter(u, n);
      if (auto* tx = text.get()) tx->text = eng::formatGrouped(v) + " / " + eng::formatGrouped(t);
      progress(v);
      break;
    }
    case Kind::Gold: {
      if (u.achievements[static_cast<size_t>(index)] == 1) {
        finished();
        break;
      }
      const int64_t v = achievementCounter(u, n);
      if (auto* tx = text.get()) tx->text = eng::formatGrouped(v);
      progress(v);
      break;
    }
    case Kind::All: {
      int32_t c = 0;
      for (size_t i = 0; i < 19; ++i) c += u.achievements[i] == 1 ? 1 : 0;
      if (auto* tx = text.get()) tx->text = std::to_string(c) + " / " + std::to_string(t);
      if (auto* s = slider.get()) s->value = t != 0 ? static_cast<float>(c) / static_cast<float>(t) : 1.0f;
      if (c == 19) finished();
      break;
    }
  }
}
