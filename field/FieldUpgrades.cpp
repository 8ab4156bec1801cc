// The reinforcement panel (texts, buttons, buying and hold-to-repeat) and the
// dimension shift with the planet-dungeon button.

#include "combat/Damage.h"
#include "core/Manager.h"
#include "engine/Audio.h"
#include "engine/Format.h"
#include "field/CsGameManager.h"
#include "field/FieldRules.h"

namespace {
// An index past the list or a dead link is passed over, so a panel with fewer texts still gets the
// others.
void setText(const std::vector<eng::Ref<eng::Text>>& texts, size_t i, const std::string& s) {
  if (i < texts.size())
    if (eng::Text* t = texts[i].get()) t->text = s;
}
void setInteractable(const std::vector<eng::Ref<eng::Button>>& buttons, size_t i, bool on) {
  if (i < buttons.size())
    if (eng::Button* b = buttons[i].get()) b->interactable = on;
}

// One buy attempt of the upgrade at `level`; the timer starts over in any case.
void buy(Manager& manager, int64_t& level, float& timer) {
  timer = 0.0f;
  Manager* m = &manager;
  const field::Upgrade up = field::upgradeAt(level, m->user.gold, m->UserReinforce);
  if (up.maxed || !up.affordable) return;
  m->user.gold = combat::subSaturating(m->user.gold, up.price);
  combat::countUp(level);
  eng::playSound(m->world(), eng::Sfx::Purchase);
  m->SaveUserInfo();
}

// The hold-to-repeat step of one button: a buy for every 0.1 s held, at most one per
// frame; the time of a short hold carries over to the next.
void repeat(bool held, float& timer, float dt, void (CsGameManager::*attempt)(), CsGameManager& g) {
  if (!held) return;
  timer += dt;
  // The attempt resets the timer to 0 instead of taking off 0.1, so a frame of 0.25 s gives one
  // buy and the other 0.15 s is dropped.
  if (timer >= 0.1f) (g.*attempt)();
}
}  // namespace

// --- reinforcement panel ---

void CsGameManager::reinforceText() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  const userInfo& u = m->user;
  const auto can = [](const field::Upgrade& up) { return !up.maxed && up.affordable; };
  const auto& t = m->UserReinforce;
  const field::Upgrade inc = field::upgradeAt(u._inc, u.gold, t);
  const field::Upgrade pro = field::upgradeAt(u._pro, u.gold, t);
  const field::Upgrade per = field::upgradeAt(u._per, u.gold, t);
  const field::ReinforceInputs from = field::reinforceInputs(u, t, inc, pro, per);
  if (reinforceShownFrom_ != from) {
    const std::array<std::string, 9> s = field::reinforceSlots(u, t);
    setText(reinforceTexts, 3, s[3]);
    setText(reinforceTexts, 6, s[6]);
    setText(reinforceTexts, 4, s[4]);
    setText(reinforceTexts, 7, s[7]);
    setText(reinforceTexts, 5, s[5]);
    setText(reinforceTexts, 8, s[8]);
    setText(reinforceTexts, 0, s[0]);
    setText(reinforceTexts, 1, s[1]);
    setText(reinforceTexts, 2, s[2]);
    reinforceShownFrom_ = from;
  }
  setInteractable(_reinforceButtons, 0, can(inc));
  setInteractable(_reinforceButtons, 1, can(pro));
  setInteractable(_reinforceButtons, 2, can(per));
}

void CsGameManager::reinforce_inc() {
  if (Manager* m = Manager::of(world())) buy(*m, m->user._inc, _rein1Time);
}
void CsGameManager::reinforce_pro() {
  if (Manager* m = Manager::of(world())) buy(*m, m->user._pro, _rein2Time);
}
void CsGameManager::reinforce_per() {
  if (Manager* m = Manager::of(world())) buy(*m, m->user._per, _rein3Time);
}

// The press handlers only set flags; the buying happens in holdToRepeat, and a release leaves the
// timer as it is.
void CsGameManager::reinforce_incPressDown() { _rein1 = true; }
void CsGameManager::reinforce_incPressUp() { _rein1 = false; }
void CsGameManager::reinforce_proPressDown() { _rein2 = true; }
void CsGameManager::reinforce_proPressUp() { _rein2 = false; }
void CsGameManager::reinforce_perPressDown() { _rein3 = true; }
void CsGameManager::reinforce_perPressUp() { _rein3 = false; }

// The holds are independent but share the gold: with two buttons held, both may buy in one frame,
// and the later one sees what the earlier one left.
void CsGameManager::holdToRepeat(float dt) {
  repeat(_rein1, _rein1Time, dt, &CsGameManager::reinforce_inc, *this);
  repeat(_rein2, _rein2Time, dt, &CsGameManager::reinforce_pro, *this);
  repeat(_rein3, _rein3Time, dt, &CsGameManager::reinforce_per, *this);
}

// --- dimension shift ---

void CsGameManager::dimLine() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  eng::Text* t = dimText.get();
  if (!t || hudShown_[3] == m->user._dim) return;
  t->text = field::dimHeadline(m->user._dim);
  hudShown_[3] = m->user._dim;
}

void CsGameManager::dimButtonState() {
  const Manager* m = Manager::of(world());
  eng::Button* b = _dim.get();
  if (!m || !b) return;
  const field::DimShift d = field::dimShiftAt(m->user._dim, m->UserDimention);
  // at the last level the button keeps the state it had
  if (d.maxed) return;
  const bool affordable = m->user.gold >= d.price;
  if (!dimImage_) dimImage_ = b->gameObject()->getComponent<eng::Image>();
  if (eng::Image* img = dimImage_.get()) img->color = affordable ? eng::Color{1, 1, 1, 1} : eng::Color{0.7f, 0.7f, 0.7f, 1};
  b->interactable = affordable;
}

void CsGameManager::dimSetting() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  if (eng::Text* t = _dimText.get()) t->text = field::dimPanelText(m->user._dim, m->UserDimention);
}

void CsGameManager::dimention() {
  Manager* m = Manager::of(world());
  if (!m) return;
  userInfo& u = m->user;
  const field::DimShift d = field::dimShiftAt(u._dim, m->UserDimention);
  eng::Text* t = _dimText.get();
  if (d.maxed) {
    if (t) t->text = field::kDimEndText;
    return;
  }
  if (t) t->text = eng::formatGrouped(d.price) + "골드 소모";
  if (u.gold < d.price) return;
  u.gold = combat::subSaturating(u.gold, d.price);
  combat::countUp(u._dim);
  eng::playSound(world(), eng::Sfx::Purchase);
  m->achievement5();
  m->SaveUserInfo();
  closePanel();
}

// --- planet dungeon ---

void CsGameManager::PlanetScene() {
  Manager* m = Manager::of(world());
  if (!m) return;
  if (!field::planetDungeonOpen(m->user.bossCount)) {
    openPanel(PlanetPanel.get());
    return;
  }
  m->_d2 = 1;
  m->user.d1Time = 60.0f;
  LoadScene("Stage");
}
