// What the window draws from the object tree: sprites in the world and the
// camera that looks at them.
#pragma once
#include "engine/GameObject.h"
#include "engine/Sprite.h"

namespace eng {

// A picture in the world, drawn at its object's transform.
class SpriteRenderer : public Component {
 public:
  Sprite sprite;
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;
  bool flipX = false;
};

// The orthographic camera of the world: `orthoSize` is half the visible height in
// world units; the screen is the canvas's reference resolution.
struct Camera {
  Vec3 position{0, 0, -10};
  float orthoSize = 5;
  float screenWidth = 1280;
  float screenHeight = 720;
  [[nodiscard]] Vec2 worldToScreen(Vec3 p) const;
  [[nodiscard]] Vec3 screenToWorld(Vec2 s) const;
};

}  // namespace eng
