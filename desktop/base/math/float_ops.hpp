#pragma once
// Float rules shared by geometry and layout: minimum and maximum where a NaN
// operand loses, clamps that let NaN through, saturating float-to-integer
// conversions (NaN becomes 0), and normalize_or_zero for 2D and 3D vectors.

#include <cmath>
#include <concepts>
#include <limits>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"

namespace florn::base {

// The larger operand; a NaN operand loses to the other (NaN only when both are).
template <std::floating_point F>
constexpr F max_ignoring_nan(F l, F r) {
  return (std::isnan(l) || l < r) ? r : l;
}

// The smaller operand; a NaN operand loses to the other (NaN only when both are).
template <std::floating_point F>
constexpr F min_ignoring_nan(F l, F r) {
  return (std::isnan(l) || r < l) ? r : l;
}

// `value` limited to [low, high]; a NaN value stays NaN. Expects low <= high.
template <std::floating_point F>
constexpr F clamp_passing_nan(F value, F low, F high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// Truncates toward zero; values beyond the integer's range (infinities
// included) saturate at its ends, and NaN becomes 0.
template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F value) {
  // 2^digits (one past the largest value) is exact in every float type.
  constexpr F above = [] {
    F power = 1;
    for (int i = 0; i < std::numeric_limits<I>::digits; ++i) power *= 2;
    return power;
  }();
  if (std::isnan(value)) return 0;
  if (value >= above) return std::numeric_limits<I>::max();
  if constexpr (std::numeric_limits<I>::is_signed) {
    if (value <= -above) return std::numeric_limits<I>::min();
  } else {
    if (value <= F(-1)) return 0;
  }
  return static_cast<I>(value);
}

// v × (1 / |v|) when that reciprocal is finite and greater than 0, else zero.
inline Vec2 normalize_or_zero(Vec2 v) {
  const float reciprocal = 1.0f / v.length();
  if (!std::isfinite(reciprocal) || !(reciprocal > 0.0f)) return {};
  return v * reciprocal;
}

inline Vec3 normalize_or_zero(Vec3 v) {
  const float reciprocal = 1.0f / v.length();
  if (!std::isfinite(reciprocal) || !(reciprocal > 0.0f)) return {};
  return v * reciprocal;
}

}  // namespace florn::base
