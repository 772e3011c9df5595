#pragma once
// `Camera`: the payload of a camera node in a 3D scene, a perspective
// projection; the node's transform places it. Not to be confused with the
// scene's own view camera (`SceneCamera`).

namespace florn::domain {

struct Camera {
  float field_of_view_y = 0.0F;  // radians
  float near = 0.0F;
  float far = 0.0F;
  friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace florn::domain
