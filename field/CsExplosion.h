// One pooled explosion of a planet kind; its animation calls OnSetActive when it has
// played, which returns it to the pool of its kind.
#pragma once
#include <cstdint>

#include "engine/GameObject.h"

class CsGameManager;

class CsExplosion : public eng::Component {
 public:
  eng::Ref<CsGameManager> csGame;
  // The kind minus 1 (0..4).
  int32_t n = 0;

  CsExplosion();
  void OnSetActive();
};
