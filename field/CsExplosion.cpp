// Explosions return to the pool of their kind when their animation has played.
#include "field/CsExplosion.h"

#include "field/CsGameManager.h"

CsExplosion::CsExplosion() {
  bindOp("OnSetActive", [this](std::string_view) { OnSetActive(); });
}

void CsExplosion::OnSetActive() {
  if (CsGameManager* g = csGame.get())
    if (auto* pool = g->explosionPool(n + 1)) pool->emplace_back(gameObject());
  gameObject()->setActive(false);
}
