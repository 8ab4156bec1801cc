// The avatar's attack animation.
#include "combat/CsPlayer.h"

CsPlayer::CsPlayer() {
  bindOp("attack", [this](std::string_view) { attack(); });
}

void CsPlayer::start() { animator = gameObject()->getComponent<eng::Animator>(); }

void CsPlayer::attack() {
  // a shot in the avatar's first frame comes before its start
  if (!animator) animator = gameObject()->getComponent<eng::Animator>();
  if (eng::Animator* a = animator.get()) a->setTrigger("attack");
}
