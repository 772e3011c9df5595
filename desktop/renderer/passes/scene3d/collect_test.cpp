/*
 * Checks which nodes `collect` turns into instances, in what order, and with what colour, matrix
 * and bounds. Scenes come from a small tree builder whose records stay open to change, so that a
 * test can also tie a cycle into one. Imported models are tiny GLB files written to a temporary
 * folder, which the fixture connects to the imported meshes before each test and removes
 * afterwards.
 */
#include "renderer/passes/scene3d/collect.hpp"

#include <cmath>
#include <filesystem>
#include <unordered_map>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/import/testing_folder_source.hpp"
#include "renderer/passes/import/testing_glb_writer.hpp"

namespace FLORN_UNIT {

using namespace florn;
using domain::Node;
using domain::NodeId;

// A scene built record by record, so broken trees can be made too.
struct Tree {
  std::unordered_map<NodeId, Node> nodes;
  // The map has no stable order, so the order of creation is kept here for `scene` to insert by.
  std::vector<NodeId> order;
  // Must stay declared after `nodes` and `order`: members are initialised in order of declaration,
  // and add_root fills both.
  NodeId root = add_root();

  NodeId add_root() {
    Node node;
    node.id = NodeId::fresh();
    node.name = "Root";
    order.push_back(node.id);
    const NodeId id = node.id;
    nodes.emplace(id, std::move(node));
    return id;
  }
  // The parent must already be in the tree, or `at` throws. Children are listed in the order they
  // are added, which is the order the walk is expected to follow.
  NodeId add(const NodeId& parent, Node node) {
    node.id = NodeId::fresh();
    node.parent = parent;
    // Copied out because the node is moved into the map below.
    const NodeId id = node.id;
    nodes.at(parent).children.push_back(id);
    order.push_back(id);
    nodes.emplace(id, std::move(node));
    return id;
  }
  NodeId group(const NodeId& parent, bool visible = true) {
    Node node;
    node.visible = visible;
    return add(parent, std::move(node));
  }
  // Builds from copies, so a tree can be changed and turned into a scene again. The camera's
  // values don't matter here, as `collect` reads only the kind, the root and the nodes.
  domain::Scene scene(domain::SceneKind kind = domain::SceneKind::ThreeD) const {
    domain::OrderedNodes stored;
    for (const NodeId& id : order) static_cast<void>(stored.insert(id, nodes.at(id)));
    return domain::Scene(domain::SceneId::fresh(), "Scene", kind,
                         domain::SceneCamera{domain::SceneCamera::Perspective{{0, 0, 5}, {0, 0, 0}, 0.8F, 0.1F, 100}},
                         domain::PrototypeDevice{}, root, std::move(stored));
  }
};

Node cube(float edge = 1.0F) {
  Node node;
  domain::Mesh mesh;
  mesh.source.kind = domain::MeshSource::Box{{edge, edge, edge}};
  // Red is on the curved part of the sRGB transfer function, green on its straight part near black
  // and blue at its fixed point 1, so one cube covers each. Alpha must come through as it is.
  mesh.material.base_color = {0.5F, 0.04F, 1.0F, 0.25F};
  mesh.material.metallic = 0.3F;
  mesh.material.roughness = 0.7F;
  node.data.kind = mesh;
  return node;
}

Node imported(const domain::AssetId& asset) {
  Node node;
  domain::Mesh mesh;
  mesh.source.kind = domain::MeshSource::Imported{asset};
  node.data.kind = mesh;
  return node;
}

// One mesh of `parts` triangles, each its own primitive, all from one
// accessor of three points.
std::vector<std::uint8_t> model(int parts) {
  std::vector<std::uint8_t> bin;
  // Nine floats of four bytes make the 36 bytes that the JSON below declares for the buffer and
  // its view.
  renderer::import::testing::put_floats(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  std::string primitives;
  // The comma goes before each primitive but the first. Doubled braces are the format library's
  // escape for single ones.
  for (int i = 0; i < parts; ++i) primitives += fmt::format("{}{{\"attributes\":{{\"POSITION\":0}}}}", i ? "," : "");
  return renderer::import::testing::glb_bytes(
      fmt::format(R"({{"asset":{{"version":"2.0"}},"scene":0,"scenes":[{{"nodes":[0]}}],"nodes":[{{"mesh":0}}],)"
                  R"("meshes":[{{"primitives":[{}]}}],"buffers":[{{"byteLength":36}}],)"
                  R"("bufferViews":[{{"buffer":0,"byteLength":36}}],)"
                  R"("accessors":[{{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
                  R"("min":[0,0,0],"max":[1,1,0]}}]}})",
                  primitives),
      bin);
}

class Scene3dCollect : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = renderer::import::testing::fresh_folder("florn-scene3d");
    source_ = std::make_shared<renderer::import::testing::FolderSource>(folder_);
    // Without a source the meshes have nowhere to read a model from, so this comes before any
    // `collect`.
    meshes_.set_source(source_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::shared_ptr<renderer::import::testing::FolderSource> source_;
  renderer::import::ImportedMeshes meshes_;
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;
using renderer::scene3d::collect;

TEST_F(Scene3dCollect, TwoDScenesAndHiddenSubtreesDrawNothing) {
  Tree tree;
  const NodeId shown = tree.add(tree.root, cube());
  const NodeId hidden = tree.group(tree.root, false);
  tree.add(hidden, cube());
  // Visible itself, but under a hidden group, so its cube must not draw either.
  tree.add(tree.group(hidden), cube());
  EXPECT_TRUE(collect(tree.scene(domain::SceneKind::TwoD), meshes_).instances.empty());
  EXPECT_FALSE(collect(tree.scene(domain::SceneKind::TwoD), meshes_).bounds.has_value());

  const renderer::scene3d::Collection drawn = collect(tree.scene(), meshes_);
  ASSERT_EQ(drawn.instances.size(), 1U);
  EXPECT_EQ(drawn.instances[0].node, shown);
}

TEST_F(Scene3dCollect, InstancesCarryLinearColourMaterialAndWorldBounds) {
  Tree tree;
  Node parent;
  parent.transform.translation = {10.0F, 0.0F, 0.0F};
  const NodeId moved = tree.add(tree.root, parent);
  Node child = cube();
  child.transform.scale = {2.0F, 2.0F, 2.0F};
  // Set through the stored variant, since `cube` has already placed its mesh in the node.
  std::get<domain::Mesh>(child.data.kind).material.base_color_texture.kind =
      domain::TextureSource::Image{domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3})};
  const NodeId mesh = tree.add(moved, child);

  const renderer::scene3d::Collection drawn = collect(tree.scene(), meshes_);
  ASSERT_EQ(drawn.instances.size(), 1U);
  const renderer::MeshDraw& draw = drawn.instances[0];
  EXPECT_EQ(draw.node, mesh);
  // Curved part: ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.2140. The power is inexact, hence the
  // tolerance, while green is a plain division by 12.92 and is compared exactly.
  EXPECT_NEAR(draw.base_color.red, 0.2140F, 1e-4F);
  EXPECT_EQ(draw.base_color.green, 0.04F / 12.92F);
  EXPECT_EQ(draw.base_color.blue, 1.0F);
  EXPECT_EQ(draw.base_color.alpha, 0.25F);
  EXPECT_EQ(draw.metallic, 0.3F);
  EXPECT_EQ(draw.roughness, 0.7F);
  EXPECT_EQ(draw.texture, domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(draw.texture_scene.has_value());
  // The child's scale leaves its origin in place, so only the parent's translation shows.
  EXPECT_EQ(draw.model.transform_point({0.0F, 0.0F, 0.0F}), (base::Vec3{10.0F, 0.0F, 0.0F}));
  ASSERT_TRUE(drawn.bounds.has_value());
  // A unit cube reaches 0.5 from its centre; scaled by 2 and moved by 10 it spans 9 to 11 in x and
  // -1 to 1 in y and z.
  EXPECT_EQ(drawn.bounds->min, (base::Vec3{9.0F, -1.0F, -1.0F}));
  EXPECT_EQ(drawn.bounds->max, (base::Vec3{11.0F, 1.0F, 1.0F}));
}

TEST_F(Scene3dCollect, ImportedModelsDrawEachPartOrNothingUntilRead) {
  Tree tree;
  const domain::AssetId three = source_->write(model(3));
  // The id comes from the bytes alone, so it is valid although the source has no such file.
  const domain::AssetId unread = domain::AssetId::from_content(model(2));  // never written
  Node placed = imported(three);
  placed.transform.translation = {0.0F, 5.0F, 0.0F};
  const NodeId parts = tree.add(tree.root, placed);
  const NodeId waiting = tree.add(tree.root, imported(unread));
  const NodeId under = tree.add(waiting, cube());

  const renderer::scene3d::Collection drawn = collect(tree.scene(), meshes_);
  // Three parts of the first model and the cube below the unread one, which adds nothing itself.
  ASSERT_EQ(drawn.instances.size(), 4U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn.instances[i].node, parts);
    // The parts of a model share their node's matrix; only geometry, material and identity can
    // differ.
    EXPECT_EQ(drawn.instances[i].model, drawn.instances[0].model);
  }
  EXPECT_EQ(drawn.instances[0].model.transform_point({}), (base::Vec3{0.0F, 5.0F, 0.0F}));
  EXPECT_EQ(drawn.instances[3].node, under);
}

TEST_F(Scene3dCollect, WalksParentsFirstChildrenInOrder) {
  Tree tree;
  const NodeId a = tree.add(tree.root, cube());
  const NodeId a1 = tree.add(a, cube());
  const NodeId a2 = tree.add(a, cube());
  const NodeId b = tree.add(tree.root, cube());
  const renderer::scene3d::Collection drawn = collect(tree.scene(), meshes_);
  std::vector<NodeId> order;
  for (const renderer::MeshDraw& draw : drawn.instances) order.push_back(draw.node);
  // All of a's subtree comes before its sibling b, which a walk level by level would put ahead of
  // a1.
  EXPECT_EQ(order, (std::vector<NodeId>{a, a1, a2, b}));
}

TEST_F(Scene3dCollect, DeepAndCyclicTreesEnd) {
  Tree tree;
  NodeId parent = tree.root;
  // Deep enough that a walk calling itself once a level could run out of stack.
  for (int i = 0; i < 100000; ++i) parent = tree.group(parent);
  const NodeId deepest = tree.add(parent, cube());
  const renderer::scene3d::Collection deep = collect(tree.scene(), meshes_);
  ASSERT_EQ(deep.instances.size(), 1U);
  EXPECT_EQ(deep.instances[0].node, deepest);

  // A child list that leads back to an ancestor: each node still draws once.
  Tree broken;
  const NodeId top = broken.add(broken.root, cube());
  const NodeId below = broken.add(top, cube());
  broken.nodes.at(below).children.push_back(top);
  // Leads back to the root as well, which must neither draw nor start the walk again. The two
  // cubes remain, once each.
  broken.nodes.at(below).children.push_back(broken.root);
  EXPECT_EQ(collect(broken.scene(), meshes_).instances.size(), 2U);
}

}  // namespace
