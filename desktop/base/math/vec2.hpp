#pragma once
// Vec2: a pair of f32, the 2D point, offset and size of the canvas. Plain
// value arithmetic in the order written, so results are the same to the bit
// in every build (see float_ops.hpp for NaN rules and normalize_or_zero).

#include <cmath>

namespace florn::base {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr float dot(Vec2 other) const { return x * other.x + y * other.y; }
  constexpr float length_squared() const { return dot(*this); }
  float length() const { return std::sqrt(length_squared()); }

  friend constexpr bool operator==(Vec2, Vec2) = default;
  friend constexpr Vec2 operator+(Vec2 l, Vec2 r) { return {l.x + r.x, l.y + r.y}; }
  friend constexpr Vec2 operator-(Vec2 l, Vec2 r) { return {l.x - r.x, l.y - r.y}; }
  friend constexpr Vec2 operator-(Vec2 v) { return {-v.x, -v.y}; }
  friend constexpr Vec2 operator*(Vec2 v, float s) { return {v.x * s, v.y * s}; }
  friend constexpr Vec2 operator*(float s, Vec2 v) { return {s * v.x, s * v.y}; }
  // Component-wise product (scaling by per-axis factors).
  friend constexpr Vec2 operator*(Vec2 l, Vec2 r) { return {l.x * r.x, l.y * r.y}; }
  friend constexpr Vec2 operator/(Vec2 v, float s) { return {v.x / s, v.y / s}; }
};

}  // namespace florn::base
