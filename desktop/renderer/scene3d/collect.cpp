/*
 * Flattens a 3D scene tree into draws with world matrices and linear colours, growing one world
 * box as it goes. `collect` walks the nodes and hands each mesh to `add_mesh`, which gets geometry
 * either from the import cache or by tessellating the source. Both routes end in `add_part`, so an
 * imported model adds one draw per part, all with the node's matrix.
 */
#include "renderer/scene3d/collect.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>
#include <utility>

#include "base/math/srgb.hpp"
#include "renderer/mesh/mesh_geometry.hpp"

namespace florn::renderer::scene3d {

namespace collect_detail {

// A node still to visit with its parent's world matrix.
struct Pending {
  domain::NodeId node;
  base::Mat4 parent;
};

// Decodes the colour channels from sRGB; alpha is not gamma encoded and passes through unchanged.
domain::Rgba linear(const domain::Rgba& colour) {
  return {base::decode_srgb(colour.red), base::decode_srgb(colour.green), base::decode_srgb(colour.blue), colour.alpha};
}

// Finds the local box first and then transforms only its eight corners, not every vertex. Under
// rotation the result can be larger than the tightest world box, but it still encloses the mesh.
// Empty geometry leaves `bounds` untouched, so it stays absent until something has vertices.
void grow(std::optional<pick::WorldBox>& bounds, const base::Mat4& world, const mesh::MeshGeometry& geometry) {
  if (geometry.positions.empty()) return;
  base::Vec3 lo{geometry.positions[0][0], geometry.positions[0][1], geometry.positions[0][2]};
  base::Vec3 hi = lo;
  for (const auto& p : geometry.positions) {
    lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
    hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
  }
  // Bits 0, 1 and 2 of `corner` choose the high side of x, y and z: corner 5 is high x, low y,
  // high z.
  for (int corner = 0; corner < 8; ++corner) {
    const base::Vec3 local{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                           (corner & 4) != 0 ? hi.z : lo.z};
    const base::Vec3 w = world.transform_point(local);
    if (!bounds) {
      bounds = pick::WorldBox{w, w};
      continue;
    }
    bounds->min = {std::min(bounds->min.x, w.x), std::min(bounds->min.y, w.y), std::min(bounds->min.z, w.z)};
    bounds->max = {std::max(bounds->max.x, w.x), std::max(bounds->max.y, w.y), std::max(bounds->max.z, w.z)};
  }
}

void add_part(Collection& out, const domain::NodeId& node, const base::Mat4& world,
              std::shared_ptr<const mesh::MeshGeometry> geometry, const domain::Material& material) {
  // Must run before `geometry` is moved into the draw below, which leaves the pointer null.
  grow(out.bounds, world, *geometry);
  MeshDraw draw;
  draw.node = node;
  draw.model = world;
  draw.base_color = linear(material.base_color);
  draw.geometry = std::move(geometry);
  draw.metallic = material.metallic;
  draw.roughness = material.roughness;
  if (const auto* image = std::get_if<domain::TextureSource::Image>(&material.base_color_texture.kind)) {
    draw.texture = image->asset;
  }
  if (const auto* scene = std::get_if<domain::TextureSource::Scene>(&material.base_color_texture.kind)) {
    draw.texture_scene = scene->scene;
  }
  out.instances.push_back(std::move(draw));
}

void add_mesh(Collection& out, const domain::NodeId& node, const base::Mat4& world, const domain::Mesh& mesh,
              import::ImportedMeshes& meshes) {
  if (const auto* imported = std::get_if<domain::MeshSource::Imported>(&mesh.source.kind)) {
    const import::ImportedMeshes::Outcome parts = meshes.resolve(imported->asset);
    // An unresolved import adds no draw, yet the caller still visits the node's children.
    if (!parts) return;
    for (const import::ImportedPart& part : **parts) add_part(out, node, world, part.geometry, part.material);
    return;
  }
  auto geometry = std::make_shared<const mesh::MeshGeometry>(
      mesh::tessellate(mesh.source, mesh.shading == domain::MeshShading::Flat));
  add_part(out, node, world, std::move(geometry), mesh.material);
}

}  // namespace collect_detail

using namespace collect_detail;

Collection collect(const domain::Scene& scene, import::ImportedMeshes& meshes) {
  Collection out;
  if (scene.kind() != domain::SceneKind::ThreeD) return out;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return out;

  // Depth first with an explicit stack: children pushed in reverse so they
  // come off in stored order. A node met a second time (only in a broken
  // tree) is skipped, so a cycle ends.
  std::vector<Pending> stack;
  // Seeding with the root also stops a child link that leads back to it.
  std::unordered_set<domain::NodeId> seen{scene.root()};
  const auto push_children = [&stack](const domain::Node& node, const base::Mat4& world) {
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      stack.push_back(Pending{*child, world});
    }
  };
  // Starting from identity means the root's own transform is not applied.
  push_children(*root, base::Mat4::identity());
  while (!stack.empty()) {
    const Pending pending = std::move(stack.back());
    stack.pop_back();
    const domain::Node* node = scene.node(pending.node);
    if (node == nullptr || !node->visible || !seen.insert(pending.node).second) continue;
    // Parent on the left: a point goes through the node's own transform first, then its
    // ancestors'.
    const base::Mat4 world = pending.parent * node->transform.matrix();
    if (const auto* mesh = node->data.get_if<domain::Mesh>()) add_mesh(out, pending.node, world, *mesh, meshes);
    push_children(*node, world);
  }
  return out;
}

}  // namespace florn::renderer::scene3d
