// The home planet's slow turn and its two pictures.
#include "field/CsEarth.h"

#include "engine/Tween.h"

// Keeps the planet turning by a chain of tweens: each SpriteChange sets a picture, flips the index
// and starts a turn whose end calls it again.
CsEarth::CsEarth() {
  bindOp("SpriteChange", [this](std::string_view) { SpriteChange(); });
}

void CsEarth::start() {
  if (!spriteRenderer) spriteRenderer = gameObject()->getComponent<eng::SpriteRenderer>();
  SpriteChange();
}

void CsEarth::SpriteChange() {
  if (eng::SpriteRenderer* r = spriteRenderer.get()) r->sprite = sprites[i == 1 ? 1 : 0];
  i = i == 1 ? 0 : 1;
  eng::Ref<CsEarth> self(this);
  eng::doLocalRotateZ(gameObject(), 360.0f, kTurnSeconds)
      .setEase(eng::Ease::Linear)
      .onComplete([self] {
        // The planet may be gone when the turn ends; the chain then stops.
        if (CsEarth* e = self.get()) e->SpriteChange();
      });
}
