// One floating number: shown by Hud_On, it stays 0.5 s, fading out over its life,
// and then returns its text to the controller's pool and hides.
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
  // The sizes an ordinary and a critical number are shown at (0: the text's own).
  float size = 0;
  float criticalSize = 0;

  static constexpr float kShowSeconds = 0.5f;
  // The number stays fully opaque for this part of its life, long enough to read
  // nine or ten digits, then fades to nothing, fast at first.
  static constexpr float kSolidPart = 0.4f;

  void onEnable() override;
  void update() override;
  [[nodiscard]] CsPlayController* controller() const;
  // The opacity of a number `age` seconds after it was shown.
  [[nodiscard]] static float opacityAt(float age) noexcept;

 private:
  eng::Task returnLater();
  float age_ = 0;
};
