#pragma once
// `RegionPoint`: a point or offset of the region geometry, two f64. Regions,
// flattened polylines and stroke-band pieces compute in f64 and store f32
// only when they become subpaths again. Arithmetic is plain and in the order
// written, so results are the same to the bit in every build.

#include <cmath>

namespace florn::domain {

struct RegionPoint {
  double x = 0.0;
  double y = 0.0;

  [[nodiscard]] constexpr double dot(RegionPoint other) const { return x * other.x + y * other.y; }
  // z of the 3D cross product: positive when `other` turns left (y up).
  [[nodiscard]] constexpr double cross(RegionPoint other) const {
    return x * other.y - y * other.x;
  }
  [[nodiscard]] double length() const { return std::sqrt(dot(*this)); }
  [[nodiscard]] double distance(RegionPoint other) const {
    return RegionPoint{x - other.x, y - other.y}.length();
  }

  friend constexpr bool operator==(RegionPoint, RegionPoint) = default;
  friend constexpr RegionPoint operator+(RegionPoint l, RegionPoint r) {
    return {l.x + r.x, l.y + r.y};
  }
  friend constexpr RegionPoint operator-(RegionPoint l, RegionPoint r) {
    return {l.x - r.x, l.y - r.y};
  }
  friend constexpr RegionPoint operator*(RegionPoint v, double s) { return {v.x * s, v.y * s}; }
  friend constexpr RegionPoint operator*(double s, RegionPoint v) { return {s * v.x, s * v.y}; }
};

// v × (1 / |v|) when that reciprocal is finite and greater than 0, else zero.
inline RegionPoint normalize_or_zero(RegionPoint v) {
  const double reciprocal = 1.0 / v.length();
  if (!std::isfinite(reciprocal) || !(reciprocal > 0.0)) return {};
  return v * reciprocal;
}

// An ordered pair of points, the input of the arrangement.
struct RegionEdge {
  RegionPoint start;
  RegionPoint end;

  friend constexpr bool operator==(const RegionEdge&, const RegionEdge&) = default;
};

}  // namespace florn::domain
