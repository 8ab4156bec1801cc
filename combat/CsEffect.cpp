// Hit effects return themselves when their animation has played.
#include "combat/CsEffect.h"

#include "combat/CsPlayController.h"

// Hands a finished effect back to the first controller set among the three references; with none
// set, the object is just hidden and goes to no pool.
CsEffect::CsEffect() {
  bindOp("OnSetActive", [this](std::string_view) { OnSetActive(); });
}

CsPlayController* CsEffect::controller() const {
  if (auto* c = csGame.get()) return c;
  if (auto* c = csBoss.get()) return c;
  return csStage.get();
}

void CsEffect::OnSetActive() {
  if (CsPlayController* c = controller()) {
    c->returnEffect(gameObject());
  } else {
    gameObject()->setActive(false);
  }
}
