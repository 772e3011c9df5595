/*
 * Checks `collect` on small scenes built in memory, with no GPU involved. The helpers make a 3D
 * scene, mesh nodes and plain groups, which the tests attach with `add` before collecting. One
 * test covers traversal, material and bounds together, the other the cases that must give nothing.
 */
#include "renderer/scene3d/collect.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::renderer::scene3d {
namespace FLORN_UNIT {

using domain::layout::testing::add;

// Builds an ordinary scene and copies its parts into a new one whose kind is `ThreeD`, keeping the
// same root and nodes.
domain::Scene three_d() {
  const domain::Scene made =
      domain::Scene::new_with_root("Object", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  return domain::Scene(made.id(), made.name(), domain::SceneKind::ThreeD, made.camera(), made.prototype_device(),
                       made.root(), made.nodes());
}

domain::Node mesh_node(domain::MeshSource source, domain::Material material = {}) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  domain::Mesh mesh;
  mesh.source = std::move(source);
  mesh.material = std::move(material);
  node.data = domain::NodeData{mesh};
  return node;
}

domain::Node group(bool visible = true) {
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.visible = visible;
  return node;
}

// Four mesh nodes go in and two draws come out: the cube and the plane under the unread model. The
// cube was added first, so it must be first in the list.
TEST(Scene3dCollect, WalksVisibleMeshesWithWorldMatricesAndBounds) {
  domain::Scene scene = three_d();
  const domain::SceneId material_scene = domain::SceneId::fresh();
  domain::Material material;
  material.base_color = {0.5F, 0.04F, 1, 0.25F};
  material.metallic = 0.3F;
  material.base_color_texture = {domain::TextureSource::Scene{material_scene, std::nullopt}};
  domain::Node cube = mesh_node({domain::MeshSource::Box{{1, 1, 1}}}, material);
  cube.transform.translation = {10, 0, 0};
  cube.transform.scale = {2, 2, 2};
  const domain::NodeId cube_id = add(scene, scene.root(), cube);
  const domain::NodeId hidden = add(scene, scene.root(), group(false));
  // Large enough that it would push the bounds out to 25 on each axis if the hidden parent failed
  // to hide it.
  add(scene, hidden, mesh_node({domain::MeshSource::Box{{50, 50, 50}}}));
  // A model not read (no asset source): nothing drawn, its children still are.
  const domain::NodeId model = add(scene, scene.root(), mesh_node({domain::MeshSource::Imported{}}));
  add(scene, model, mesh_node({domain::MeshSource::Plane{{2, 2}}}));

  import::ImportedMeshes meshes;
  const Collection c = collect(scene, meshes);
  ASSERT_EQ(c.meshes.size(), 2U);
  const MeshDraw& first = c.meshes[0];
  EXPECT_EQ(first.node, cube_id);
  // 0.5 lies on the power curve of sRGB: ((0.5 + 0.055) / 1.055)^2.4 is about 0.2140.
  EXPECT_NEAR(first.base_color.red, 0.2140F, 1e-4F);
  // 0.04 lies on the linear part of the curve, below 0.04045, so it is just divided by 12.92.
  EXPECT_FLOAT_EQ(first.base_color.green, 0.04F / 12.92F);
  EXPECT_EQ(first.base_color.alpha, 0.25F);
  EXPECT_EQ(first.metallic, 0.3F);
  EXPECT_EQ(first.texture_scene, material_scene);
  // Column 3, row 0 holds the x translation.
  EXPECT_EQ(first.model.at(3, 0), 10.0F);
  ASSERT_TRUE(c.bounds);
  // The cube spans (9, −1, −1)..(11, 1, 1); the plane, −1..1 about the
  // origin, widens it to x = −1.
  EXPECT_EQ((*c.bounds)[0].x, -1.0F);
  EXPECT_EQ((*c.bounds)[0].y, -1.0F);
  EXPECT_EQ((*c.bounds)[1].x, 11.0F);
  EXPECT_EQ((*c.bounds)[1].y, 1.0F);
  EXPECT_EQ((*c.bounds)[1].z, 1.0F);
}

TEST(Scene3dCollect, TwoDimensionalAndEmptyScenesCollectNothing) {
  import::ImportedMeshes meshes;
  // The 2D scene gets a child, so it isn't empty merely for lack of nodes.
  domain::Scene flat = domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  add(flat, flat.root(), group());
  const Collection c = collect(flat, meshes);
  EXPECT_TRUE(c.meshes.empty());
  EXPECT_FALSE(c.bounds);
  // A 3D scene with nothing but its root has no vertices, so its bounds stay absent.
  EXPECT_FALSE(collect(three_d(), meshes).bounds);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene3d
