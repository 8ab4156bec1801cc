// Small value types of the 2D engine: points, colours, angles.
#pragma once
#include <cmath>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.0174532924f;

// The angle in [0, 360) that an engine reports for a rotation about z.
inline float normalizeAngle(float deg) {
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

// Turn about z that makes a local up axis point along d: atan2 x 57.29578 - 90.
inline float aimAngle(Vec3 from, Vec3 to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  return std::atan2(dy, dx) * kRad2Deg - 90.0f;
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace eng
