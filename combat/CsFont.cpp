// A floating number's short life.
#include "combat/CsFont.h"

#include <algorithm>

#include "combat/CsPlayController.h"

// Times a floating number from the moment it is shown: onEnable resets its age and starts the
// return, update fades it by that age, and the coroutine gives the text back to its controller.
CsPlayController* CsFont::controller() const {
  if (auto* c = csGame.get()) return c;
  if (auto* c = csBoss.get()) return c;
  return csStage.get();
}

float CsFont::opacityAt(float age) noexcept {
  // Solid for 0.5 * 0.2 = 0.1 s. At age 0.3, left is 1 - 0.2 / 0.4 = 0.5, so the opacity is
  // already 0.25.
  const float solid = kShowSeconds * kSolidPart;
  if (!(age > solid)) return 1.0f;
  // quickly faint, then slowly gone: only the newest numbers stand out
  const float left = std::clamp(1.0f - (age - solid) / (kShowSeconds - solid), 0.0f, 1.0f);
  return left * left;
}

void CsFont::onEnable() {
  if (!text) text = gameObject()->getComponent<eng::Text>();
  age_ = 0;
  // A reused text still carries the faded alpha of its last showing.
  if (eng::Text* t = text.get()) t->color.a = 1.0f;
  startCoroutine(returnLater(), "CsFont.return");
}

void CsFont::update() {
  age_ += world().deltaTime();
  if (eng::Text* t = text.get()) t->color.a = opacityAt(age_);
}

eng::Task CsFont::returnLater() {
  co_await eng::seconds(kShowSeconds);
  CsPlayController* c = controller();
  eng::Text* t = text.get();
  if (c && t) {
    c->returnText(t);
  } else {
    gameObject()->setActive(false);
  }
}
