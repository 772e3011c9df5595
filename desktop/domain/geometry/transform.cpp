/*
 * Turns a placement into the 2D affine or the 4 × 4 matrix. The affine first reduces the
 * quaternion to one angle about z, while the matrix expands the whole quaternion directly.
 */
#include "domain/geometry/transform.hpp"

#include <cmath>
#include <limits>

namespace florn::domain {

base::Affine2 Transform3::to_affine_2d() const {
  float z = rotation.z;
  float w = rotation.w;
  float theta = 0.0f;
  const float norm_squared = z * z + w * w;
  // Otherwise the angle stays exactly 0; dividing by a zero norm would give not-a-number.
  if (norm_squared > std::numeric_limits<float>::epsilon()) {
    const float norm = std::sqrt(norm_squared);
    z = z / norm;
    w = w / norm;
    // z and w hold the sine and cosine of half the angle: z = w gives atan2 = π/4, so a quarter
    // turn.
    theta = 2.0f * std::atan2(z, w);
  }
  const float cos_theta = std::cos(theta);
  const float sin_theta = std::sin(theta);
  return {
      .a = scale.x * cos_theta,
      .b = scale.x * sin_theta,
      .c = -scale.y * sin_theta,
      .d = scale.y * cos_theta,
      .e = translation.x,
      .f = translation.y,
  };
}

base::Mat4 Transform3::matrix() const {
  const float x = rotation.x;
  const float y = rotation.y;
  const float z = rotation.z;
  const float w = rotation.w;
  // Each column is a rotated axis times that axis's own scale, which makes scaling happen before
  // rotation.
  const base::Mat4::Column column0{
      scale.x * (1.0f - 2.0f * (y * y + z * z)),
      scale.x * (2.0f * (x * y + w * z)),
      scale.x * (2.0f * (x * z - w * y)),
      scale.x * 0.0f,
  };
  const base::Mat4::Column column1{
      scale.y * (2.0f * (x * y - w * z)),
      scale.y * (1.0f - 2.0f * (x * x + z * z)),
      scale.y * (2.0f * (y * z + w * x)),
      scale.y * 0.0f,
  };
  const base::Mat4::Column column2{
      scale.z * (2.0f * (x * z + w * y)),
      scale.z * (2.0f * (y * z - w * x)),
      scale.z * (1.0f - 2.0f * (x * x + y * y)),
      scale.z * 0.0f,
  };
  const base::Mat4::Column column3{translation.x, translation.y, translation.z, 1.0f};
  return base::Mat4::from_columns(column0, column1, column2, column3);
}

}  // namespace florn::domain
