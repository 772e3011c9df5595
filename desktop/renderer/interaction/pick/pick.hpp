#pragma once
// 3D picking: a world ray through a viewport point of the orbit camera,
// and the nearest visible, unlocked mesh it meets among the meshes the 3D
// pass draws this frame. Also the world box of one node's meshes.

#include <optional>
#include <span>

#include "base/math/mat4.hpp"
#include "base/math/vec3.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/passes/mesh_pass/mesh_frame.hpp"

namespace florn::renderer::pick {

// One mesh of the frame: node, model matrix and geometry.
using SceneMesh = MeshDraw;

struct Ray {
  base::Vec3 origin;
  base::Vec3 direction;  // length 1

  friend bool operator==(const Ray&, const Ray&) = default;
};

struct WorldBox {
  base::Vec3 min;
  base::Vec3 max;

  friend bool operator==(const WorldBox&, const WorldBox&) = default;
};

struct Pick {
  domain::NodeId node;
  WorldBox bounds;  // all meshes of the node
  float distance = 0.0F;
  base::Vec3 point;

  friend bool operator==(const Pick&, const Pick&) = default;
};

// The ray through viewport pixel (x, y) from the top-left corner; none for a
// degenerate camera or a point at infinity.
[[nodiscard]] std::optional<Ray> ray_through(const camera::Camera3d& camera, float x, float y);

// The nearest hit of the ray over the meshes whose nodes and ancestors are
// visible and unlocked; on equal distances the earlier mesh.
[[nodiscard]] std::optional<Pick> pick(const domain::Scene& scene, std::span<const SceneMesh> meshes, const Ray& ray);

// The world box of the node's meshes (visibility not considered); none when
// none of them has positions.
[[nodiscard]] std::optional<WorldBox> node_bounds(std::span<const SceneMesh> meshes, const domain::NodeId& node);

// The general inverse; elements are infinite or NaN when `m` is singular.
[[nodiscard]] base::Mat4 inverse(const base::Mat4& m);

// The camera's projection × view, as the 3D pass and the gizmo use it.
[[nodiscard]] base::Mat4 view_projection(const camera::Camera3d& camera);

}  // namespace florn::renderer::pick
