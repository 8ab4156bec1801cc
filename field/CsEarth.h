// The home planet's picture: it turns once a minute and shows its two pictures in
// turn, the second one first.
#pragma once
#include <array>
#include <cstdint>

#include "engine/Renderers.h"

class CsEarth : public eng::Component {
 public:
  // Index of the next picture.
  int32_t i = 1;
  eng::Ref<eng::SpriteRenderer> spriteRenderer;
  std::array<eng::Sprite, 2> sprites{};

  static constexpr float kTurnSeconds = 60.0f;

  CsEarth();
  void start() override;
  void SpriteChange();
};
