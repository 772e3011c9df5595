#pragma once
// `Camera3d`: the orbit camera of a 3D frame, and the matrices the 3D passes
// build from it: a right-handed look-at view and a perspective projection
// with depth 0 at near and 1 at far.

#include "base/math/mat4.hpp"
#include "base/math/vec3.hpp"

namespace florn::renderer::camera {

struct Camera3d {
  float width = 1.0F;   // viewport, pixels
  float height = 1.0F;
  base::Vec3 target;
  float distance = 1.0F;
  float yaw = 0.0F;     // radians
  float pitch = 0.0F;   // radians
  float fov_y = 0.8F;   // vertical field of view, radians
  float near = 0.1F;
  float far = 1000.0F;

  // target + distance × (cos pitch sin yaw, sin pitch, cos pitch cos yaw).
  [[nodiscard]] base::Vec3 eye() const;
  [[nodiscard]] base::Mat4 view_projection() const;

  // Moves the target in the view plane by a pointer movement of (dx, dy)
  // pixels, so the scene follows the pointer at the target's depth. False
  // when the view has no right vector (eye on the target, looking straight
  // up or down, non-finite values); the target then moves at most along
  // the up vector.
  bool pan_by(float dx, float dy);
};

// Right-handed look-at with up (0, 1, 0): rows side, up', −forward.
[[nodiscard]] base::Mat4 look_at(base::Vec3 eye, base::Vec3 target);
// Right-handed perspective, depth 0 at near and 1 at far.
[[nodiscard]] base::Mat4 perspective(float fov_y, float aspect, float near, float far);

}  // namespace florn::renderer::camera
