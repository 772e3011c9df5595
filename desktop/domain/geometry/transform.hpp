#pragma once
// Transform3: a node's placement, translation, rotation (a quaternion) and
// scale. Points map from the node's space to its parent's by scaling, then
// rotating, then translating. The 2D canvas reads it as an Affine2
// (to_affine_2d), the 3D renderer as a column-major Mat4 (matrix).

#include "base/math/affine2.hpp"
#include "base/math/mat4.hpp"
#include "base/math/quat.hpp"
#include "base/math/vec3.hpp"

namespace florn::domain {

struct Transform3 {
  base::Vec3 translation{};
  base::Quat rotation{};
  base::Vec3 scale{1.0f, 1.0f, 1.0f};

  // Rotation (0, 0, 0, 1), translation (0, 0, 0), scale (1, 1, 1).
  static constexpr Transform3 identity() { return {}; }

  // The 2D reading: only the turn about z counts, taken from the rotation's z
  // and w (x and y are ignored); a rotation whose z and w are both (nearly)
  // zero counts as no turn. The z translation and z scale are ignored.
  base::Affine2 to_affine_2d() const;

  // translation × rotation × scale, with the quaternion used as stored (not
  // normalised), so a non-unit rotation also scales.
  base::Mat4 matrix() const;

  friend constexpr bool operator==(const Transform3&, const Transform3&) = default;
};

}  // namespace florn::domain
