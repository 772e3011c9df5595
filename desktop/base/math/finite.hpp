#pragma once
// Whether every component of a vector, a rotation or an affine transform
// is a finite number (neither NaN nor an infinity): the check input from a file, a
// client or a drag passes before it reaches geometry.

#include <cmath>

#include "base/math/affine2.hpp"
#include "base/math/quat.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"

namespace florn::base {

[[nodiscard]] inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

[[nodiscard]] inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

[[nodiscard]] inline bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

[[nodiscard]] inline bool finite(const Affine2& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
         std::isfinite(m.f);
}

}  // namespace florn::base
