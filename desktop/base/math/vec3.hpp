#pragma once
// Vec3: three f32, the 3D point, offset and scale of node transforms and the
// 3D scene. Plain value arithmetic in the order written (see float_ops.hpp
// for NaN rules and normalize_or_zero).

#include <cmath>

namespace florn::base {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  constexpr float length_squared() const { return dot(*this); }
  float length() const { return std::sqrt(length_squared()); }

  friend constexpr bool operator==(Vec3, Vec3) = default;
  friend constexpr Vec3 operator+(Vec3 l, Vec3 r) { return {l.x + r.x, l.y + r.y, l.z + r.z}; }
  friend constexpr Vec3 operator-(Vec3 l, Vec3 r) { return {l.x - r.x, l.y - r.y, l.z - r.z}; }
  friend constexpr Vec3 operator-(Vec3 v) { return {-v.x, -v.y, -v.z}; }
  friend constexpr Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
  friend constexpr Vec3 operator*(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
  // Component-wise product (scaling by per-axis factors).
  friend constexpr Vec3 operator*(Vec3 l, Vec3 r) { return {l.x * r.x, l.y * r.y, l.z * r.z}; }
  friend constexpr Vec3 operator/(Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
};

}  // namespace florn::base
