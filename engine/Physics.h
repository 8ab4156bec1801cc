// Trigger colliders: boxes and circles that report an enter event once, after a
// fixed step, when two of them start to overlap.
#pragma once
#include <cstdint>

#include "engine/GameObject.h"

namespace eng {

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Circle } shape = Shape::Circle;
  Vec2 offset;
  Vec2 size{1, 1};  // box
  float radius = 0.5f;  // circle
  // Pairs are tested when a's layer is in b's mask or b's in a's.
  uint32_t layer = 1;
  uint32_t mask = 0xFFFFFFFFu;

 private:
  friend class World;
  friend class GameObject;
  uint64_t seq_ = 0;   // attach order in its world: the order in which contacts test it
  bool live_ = false;  // in the world's list of active and enabled colliders
};

}  // namespace eng
