#pragma once
// `SceneCamera`: the view a scene is shown through — orthographic (a centre
// and a zoom) or perspective (a position looking at a target). Not the
// camera node payload (`Camera`).

#include <variant>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"

namespace florn::domain {

struct SceneCamera {
  struct Orthographic {
    base::Vec2 center;
    float zoom = 1.0F;
    friend bool operator==(const Orthographic&, const Orthographic&) = default;
  };
  struct Perspective {
    base::Vec3 position;
    base::Vec3 target;
    float field_of_view_y = 0.0F;  // radians
    float near = 0.0F;
    float far = 0.0F;
    friend bool operator==(const Perspective&, const Perspective&) = default;
  };
  // The kinds in their stored order: "orthographic", "perspective".
  using Kind = std::variant<Orthographic, Perspective>;
  Kind kind;
  friend bool operator==(const SceneCamera&, const SceneCamera&) = default;
};

}  // namespace florn::domain
