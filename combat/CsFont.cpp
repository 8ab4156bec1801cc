// A floating number's short life.
#include "combat/CsFont.h"

#include "combat/CsPlayController.h"

CsPlayController* CsFont::controller() const {
  if (auto* c = csGame.get()) return c;
  if (auto* c = csBoss.get()) return c;
  return csStage.get();
}

void CsFont::onEnable() {
  if (!text) text = gameObject()->getComponent<eng::Text>();
  startCoroutine(returnLater(), "CsFont.return");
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
