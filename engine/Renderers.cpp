// The camera's conversions between world and screen points.
#include "engine/Renderers.h"

namespace eng {

// Maps world points to the screen and back for an orthographic view centred on the camera's
// position; the two conversions undo each other in x and y, while z is dropped and comes back as
// 0.
Vec2 Camera::worldToScreen(Vec3 p) const {
  const float halfH = orthoSize;
  const float halfW = orthoSize * screenWidth / screenHeight;
  return {(p.x - position.x) / halfW * (screenWidth * 0.5f) + screenWidth * 0.5f,
          (p.y - position.y) / halfH * (screenHeight * 0.5f) + screenHeight * 0.5f};
}

Vec3 Camera::screenToWorld(Vec2 s) const {
  const float halfH = orthoSize;
  const float halfW = orthoSize * screenWidth / screenHeight;
  return {(s.x - screenWidth * 0.5f) / (screenWidth * 0.5f) * halfW + position.x,
          (s.y - screenHeight * 0.5f) / (screenHeight * 0.5f) * halfH + position.y, 0};
}

}  // namespace eng
