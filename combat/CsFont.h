// One floating number: shown by Hud_On, it stays 0.5 s and then returns its text to
// the controller's pool and hides.
#pragma once
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

class CsPlayController;

class CsFont : public eng::Component {
 public:
  eng::Ref<eng::Text> text;
  eng::Ref<CsPlayController> csGame;
  eng::Ref<CsPlayController> csBoss;
  eng::Ref<CsPlayController> csStage;

  static constexpr float kShowSeconds = 0.5f;

  void onEnable() override;
  [[nodiscard]] CsPlayController* controller() const;

 private:
  eng::Task returnLater();
};
