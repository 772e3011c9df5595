/*
 * Checks ray construction, hit order and node boxes with flat squares facing the z axis, so
 * expected distances are plain differences of z. Scene nodes supply visibility, locks and parents,
 * while the meshes are passed to pick separately and tied to them by id.
 */
#include "renderer/interaction/pick/pick.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::renderer::pick {
namespace FLORN_UNIT {

using namespace domain::layout::testing;

constexpr float tolerance = 1e-4F;

// The 800 × 600 viewport puts the centre at pixel (400, 300). Fields not set here keep their
// defaults, and the first test depends on those placing the eye on the +z side.
camera::Camera3d front_camera(float distance = 10.0F) {
  camera::Camera3d camera;
  camera.width = 800;
  camera.height = 600;
  camera.distance = distance;
  return camera;
}

// A 2 × 2 square in the z = 0 plane, moved by `offset`.
SceneMesh square(const domain::NodeId& node, base::Vec3 offset) {
  auto geometry = std::make_shared<mesh::MeshGeometry>();
  geometry->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  // Both triangles share the diagonal from corner 0 to corner 2, so a ray through the centre meets
  // both at the same distance.
  geometry->indices = {0, 1, 2, 0, 2, 3};
  SceneMesh mesh;
  mesh.node = node;
  mesh.model = base::Mat4::from_columns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {offset.x, offset.y, offset.z, 1});
  mesh.geometry = geometry;
  return mesh;
}

// pick reads flags and parents, not the node's data, so an empty group can stand for any mesh
// node.
domain::Node group() { return make_node(domain::NodeData{domain::Group{}}); }

TEST(Pick, CentreRayRunsFromEyeToTarget) {
  const auto camera = front_camera();
  const auto ray = ray_through(camera, 400, 300);
  ASSERT_TRUE(ray);
  EXPECT_NEAR(ray->direction.x, 0.0F, tolerance);
  EXPECT_NEAR(ray->direction.y, 0.0F, tolerance);
  EXPECT_NEAR(ray->direction.z, -1.0F, tolerance);
  // The ray starts on the near plane, hence the subtraction.
  EXPECT_NEAR(ray->origin.z, 10.0F - camera.near, 1e-3F);
  camera::Camera3d flat = camera;
  // A viewport without height has no usable projection, so no ray may come back.
  flat.height = 0;
  EXPECT_FALSE(ray_through(flat, 0, 0));
}

TEST(Pick, NearestVisibleMeshWinsAndTiesGoToTheEarlier) {
  domain::Scene scene = empty_scene();
  const auto a = add(scene, scene.root(), group());
  const auto b = add(scene, scene.root(), group());
  const auto behind = add(scene, scene.root(), group());
  domain::Node hidden_node = group();
  hidden_node.visible = false;
  const auto hidden = add(scene, scene.root(), hidden_node);
  const auto under_locked = add(scene, scene.root(), [] {
    domain::Node n = group();
    n.locked = true;
    return n;
  }());
  const auto locked_child = add(scene, under_locked, group());
  const Ray ray{{0, 0, 10}, {0, 0, -1}};

  // Both squares lie 10 from the origin of the ray, so only list order separates them.
  const std::vector<SceneMesh> tie{square(a, {0, 0, 0}), square(b, {0, 0, 0})};
  EXPECT_EQ(pick(scene, tie, ray)->node, a);

  // From z = 10 the distances are -10 (behind), 5 (hidden), 6 (locked parent), 12 for a and 9 for
  // b. The 9 must win although b comes last.
  const std::vector<SceneMesh> ordered{square(behind, {0, 0, 20}), square(hidden, {0, 0, 5}),
                                       square(locked_child, {0, 0, 4}), square(a, {0, 0, -2}),
                                       square(b, {0, 0, 1})};
  const auto found = pick(scene, ordered, ray);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->node, b);
  EXPECT_NEAR(found->distance, 9.0F, tolerance);
  EXPECT_NEAR(found->point.z, 1.0F, tolerance);
  // Bounds still answer for hidden nodes.
  EXPECT_EQ(node_bounds(ordered, hidden), (WorldBox{{-1, -1, 5}, {1, 1, 5}}));
}

TEST(Pick, UnionBoxesInsideBoxesAndEdgeOnTriangles) {
  domain::Scene scene = empty_scene();
  const auto node = add(scene, scene.root(), group());
  // The second square spans x 4 to 6 at z = -3, which stretches the joint box to (-1,-1,-3) and
  // (6,1,0) even though the ray hits only the first.
  const std::vector<SceneMesh> two{square(node, {0, 0, 0}), square(node, {5, 0, -3})};
  const auto found = pick(scene, two, Ray{{0, 0, 10}, {0, 0, -1}});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bounds, (WorldBox{{-1, -1, -3}, {6, 1, 0}}));
  // From inside the second mesh's box, the first triangle in front is hit.
  EXPECT_NEAR(pick(scene, two, Ray{{5, 0, -2}, {0, 0, -1}})->distance, 1.0F, tolerance);
  // A ray in the square's plane meets its triangles edge-on only.
  EXPECT_FALSE(pick(scene, two, Ray{{-5, 0, 0}, {1, 0, 0}}));
  // A fresh id matches no mesh, which must give no box rather than an empty one.
  EXPECT_FALSE(node_bounds(two, domain::NodeId::fresh()));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::pick
