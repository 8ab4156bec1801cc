// The pet panel of the stage: sliding it in and out, buying levels by tap or by
// holding, its labels and buttons, and the pets' looks in the panel and the scene.

#include "combat/Damage.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/StdBit.h"
#include "engine/Tween.h"
#include "stage/CsStageManager.h"
#include "stage/StageRules.h"

namespace {
// Spends the record's currencies on pet levels and keeps the panel and the pets in the scene
// matching the record. A tap enters petBuy directly, while a held button only sets a flag that
// petRepeat turns into further petBuy calls whenever its timer fills. petBuy changes and saves the
// record, then calls PatView for the sprites; texts, button state and colours are left to
// PutSetup. Pets are numbered 1 to 3 in calls but 0 to 2 in the arrays, hence the n + 1 in the
// loops.
constexpr eng::Color kAffordable{1, 1, 1, 1};
constexpr eng::Color kGrey{0.7f, 0.7f, 0.7f, 1};

// The record's level of pet 1..3 (writable through a writable record).
template <class U>
auto& petLevel(U& u, int pet) {
  switch (pet) {
    case 1: return u._pat1;
    case 2: return u._pat2;
    default: return u._pat3;
  }
}
int64_t& petMoney(userInfo& u, int pet) { return pet == 1 ? u.skin : u.stone; }
}  // namespace

void CsStageManager::PatOpen() {
  eng::GameObject* p = PatPanel.get();
  if (!p) return;
  p->setActive(true);
  slide(p, 0.0f, nullptr);
  PatView();
  PutSetup();
}

// closePatPanel is handed to slide instead of being called here, so the panel is still active when
// the slide begins.
void CsStageManager::PatClose() { slide(PatPanel.get(), kPanelRestY, &CsStageManager::closePatPanel); }

void CsStageManager::closePatPanel() {
  if (eng::GameObject* p = PatPanel.get()) p->setActive(false);
}

void CsStageManager::Pat1_pressDown() { _pat1 = true; }
void CsStageManager::Pat1_pressUP() { _pat1 = false; }
void CsStageManager::Pat2_pressDown() { _pat2 = true; }
void CsStageManager::Pat2_pressUP() { _pat2 = false; }
void CsStageManager::Pat3_pressDown() { _pat3 = true; }
void CsStageManager::Pat3_pressUP() { _pat3 = false; }

void CsStageManager::Pat1_Buy() { petBuy(1); }
void CsStageManager::Pat2_Buy() { petBuy(2); }
void CsStageManager::Pat3_Buy() { petBuy(3); }

void CsStageManager::petBuy(int pet) {
  (pet == 1 ? _pat1Time : pet == 2 ? _pat2Time : _pat3Time) = 0.0f;
  Manager* m = Manager::of(world());
  if (!m) return;
  userInfo& u = m->user;
  int32_t& level = petLevel(u, pet);
  const int64_t last = static_cast<int64_t>(m->UserPat.r.size()) - 1;
  if (level >= last) return;
  const int64_t price = stage::petPrice(pet, rowAt(m->UserPat.r, level));
  int64_t& money = petMoney(u, pet);
  if (money < price) return;
  money = combat::subSaturating(money, price);
  combat::countUp(level);
  eng::playSound(world(), eng::Sfx::Purchase);
  m->SaveUserInfo();
  PatView();
}

// `timer` has to be the same pet's member that petBuy clears, otherwise it would stay full and buy
// on each call. Time beyond the interval is dropped, so a long frame buys one level at most.
void CsStageManager::petRepeat(int pet, bool held, float& timer, float dt) {
  if (!held) return;
  timer += dt;
  if (timer >= stage::kPetRepeatSeconds) petBuy(pet);
}

void CsStageManager::PatView() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  const std::array<const std::array<eng::Sprite, 6>*, 3> looks{&Pat1_spr, &Pat2_spr, &Pat3_spr};
  for (int n = 0; n < 3; ++n) {
    const int32_t level = petLevel(m->user, n + 1);
    const eng::Sprite& s = (*looks[static_cast<size_t>(n)])[static_cast<size_t>(stage::petBand(level))];
    if (eng::Image* img = PatImage[static_cast<size_t>(n)].get()) {
      img->sprite = s;
      img->setNativeSize();
    }
    if (eng::SpriteRenderer* r = PatObject[static_cast<size_t>(n)].get()) {
      r->sprite = s;
      r->gameObject()->setActive(level > 0);
    }
  }
}

void CsStageManager::PutSetup() {
  Manager* m = Manager::of(world());
  if (!m) return;
  userInfo& u = m->user;
  const auto bits = [](float f) { return static_cast<int64_t>(std::bit_cast<uint32_t>(f)); };
  for (int n = 0; n < 3; ++n) {
    const size_t i = static_cast<size_t>(n);
    const int64_t level = petLevel(u, n + 1);
    const user_pat& row = rowAt(m->UserPat.r, level);
    const std::array<int64_t, 7> from{level,          static_cast<int64_t>(m->UserPat.r.size()), bits(row.pat1),
                                      bits(row.pat2), bits(row.pat3), row.skin, row.stone};
    const stage::PetState state = stage::petState(n + 1, level, m->UserPat, petMoney(u, n + 1));
    if (!petShown_[i] || from != petShownFrom_[i]) {
      const stage::PetSlot s = stage::petSlot(n + 1, level, m->UserPat, petMoney(u, n + 1));
      if (eng::Text* t = PatLvText[i].get()) t->text = s.level;
      if (eng::Text* t = PatPriceText[i].get()) t->text = s.price;
      if (eng::Text* t = PatAbilityText[i].get()) t->text = s.ability;
      petShownFrom_[i] = from;
      petShown_[i] = true;
    }
    if (eng::Button* b = PatButton[i].get()) {
      b->interactable = state.affordable;
      if (auto* img = b->gameObject()->getComponent<eng::Image>()) img->color = state.affordable ? kAffordable : kGrey;
    }
  }
}
