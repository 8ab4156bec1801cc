// The avatar on the home planet: it plays its attack animation on every shot.
#pragma once
#include "engine/Animation.h"
#include "engine/GameObject.h"

class CsPlayer : public eng::Component {
 public:
  eng::Ref<eng::Animator> animator;

  CsPlayer();
  void start() override;
  // Fires the animation trigger "attack".
  void attack();
};
