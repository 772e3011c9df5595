/*
 * Places an orbit camera around its target, builds its view and projection matrices, and pans it.
 * The eye is derived on each call from target, distance, yaw and pitch, so moving the target
 * carries the eye along.
 */
#include "renderer/core/camera/camera_3d.hpp"

#include <algorithm>
#include <cmath>

#include "base/math/float_ops.hpp"

namespace florn::renderer::camera {

namespace {

// Divides without a zero check: look_at needs an eye apart from its target and a view that is not
// vertical.
base::Vec3 normalise(base::Vec3 v) { return v / v.length(); }

}  // namespace

base::Vec3 Camera3d::eye() const {
  return target + distance * base::Vec3{std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                        std::cos(pitch) * std::cos(yaw)};
}

base::Mat4 Camera3d::view_projection() const {
  return perspective(fov_y, width / height, near, far) * look_at(eye(), target);
}

bool Camera3d::pan_by(float dx, float dy) {
  const base::Vec3 f = base::normalize_or_zero(target - eye());
  const base::Vec3 right_unnormalised = f.cross({0.0F, 1.0F, 0.0F});
  const base::Vec3 r = base::normalize_or_zero(right_unnormalised);
  const base::Vec3 u = r.cross(f);
  // Scene units per pixel at the target's depth: distance 10, fov_y 0.8 and height 600 give about
  // 0.0141.
  const float s = 2.0F * distance * std::tan(fov_y / 2.0F) / std::max(height, 1.0F);
  target = target + (u * dy - r * dx) * s;
  return r != base::Vec3{};
}

base::Mat4 look_at(base::Vec3 eye, base::Vec3 target) {
  const base::Vec3 f = normalise(target - eye);
  const base::Vec3 s = normalise(f.cross({0, 1, 0}));
  const base::Vec3 u = s.cross(f);
  return base::Mat4::from_columns({s.x, u.x, -f.x, 0}, {s.y, u.y, -f.y, 0}, {s.z, u.z, -f.z, 0},
                                  {-s.dot(eye), -u.dot(eye), f.dot(eye), 1});
}

base::Mat4 perspective(float fov_y, float aspect, float near, float far) {
  const float c = 1.0F / std::tan(fov_y / 2.0F);
  // At z = −far this row yields far, and w is far too, so depth is 1.
  return base::Mat4::from_columns({c / aspect, 0, 0, 0}, {0, c, 0, 0}, {0, 0, far / (near - far), -1},
                                  {0, 0, near * far / (near - far), 0});
}

}  // namespace florn::renderer::camera
