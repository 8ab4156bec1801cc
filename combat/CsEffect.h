// One pooled hit effect: its animation plays when it is shown and calls
// OnSetActive at its end, which returns it to its controller's pool.
#pragma once
#include "engine/GameObject.h"

class CsPlayController;

class CsEffect : public eng::Component {
 public:
  eng::Ref<CsPlayController> csGame;
  eng::Ref<CsPlayController> csBoss;
  eng::Ref<CsPlayController> csStage;

  CsEffect();
  void OnSetActive();
  [[nodiscard]] CsPlayController* controller() const;
};
