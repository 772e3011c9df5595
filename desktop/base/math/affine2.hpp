#pragma once
// Affine2: a 2D affine transform of six f32 (a, b, c, d, e, f). A point (x, y)
// maps to (a·x + c·y + e, b·x + d·y + f): (a, b) is the image of the x axis,
// (c, d) that of the y axis, (e, f) the translation, and (a, b, c, d) the
// linear part. The default value is the identity.

#include "base/math/vec2.hpp"

namespace florn::base {

struct Affine2 {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  float e = 0.0f;
  float f = 0.0f;

  static constexpr Affine2 identity() { return {}; }
  static constexpr Affine2 from_axes(Vec2 x_axis, Vec2 y_axis, Vec2 translation) {
    return {x_axis.x, x_axis.y, y_axis.x, y_axis.y, translation.x, translation.y};
  }

  constexpr Vec2 x_axis() const { return {a, b}; }
  constexpr Vec2 y_axis() const { return {c, d}; }
  constexpr Vec2 translation() const { return {e, f}; }
  // The linear part alone, with a zero translation.
  constexpr Affine2 linear() const { return {a, b, c, d, 0.0f, 0.0f}; }
  constexpr float determinant() const { return a * d - b * c; }

  constexpr Vec2 transform_point(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The linear part only: offsets and directions ignore the translation.
  constexpr Vec2 transform_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

  // The inverse: linear part (d, −b, −c, a) ÷ (a·d − b·c), translation the
  // negated image of (e, f) under it. A singular transform (determinant 0)
  // gives infinite or NaN entries; callers check the results they use.
  constexpr Affine2 inverse() const {
    const float det = determinant();
    const Affine2 inverse_linear{d / det, -b / det, -c / det, a / det, 0.0f, 0.0f};
    const Vec2 t = inverse_linear.transform_vector({e, f});
    return {inverse_linear.a, inverse_linear.b, inverse_linear.c, inverse_linear.d, -t.x, -t.y};
  }

  // Composition: (l * r) applies r first, then l.
  friend constexpr Affine2 operator*(const Affine2& l, const Affine2& r) {
    return from_axes(l.transform_vector(r.x_axis()), l.transform_vector(r.y_axis()),
                     l.transform_point(r.translation()));
  }
  friend constexpr bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace florn::base
