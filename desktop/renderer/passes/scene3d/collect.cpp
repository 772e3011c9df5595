/*
 * Flattens a 3D scene's tree into mesh instances and a world-space box round them. `collect` walks
 * the nodes with its own stack, multiplying matrices on the way down, and hands each visible mesh
 * to `add_mesh`. That one turns it into geometry, either tessellated on the spot or resolved
 * through the imported meshes, and `add_part` appends an instance for each piece and widens the
 * bounds. Each instance also carries a hash that identifies its geometry by what it was made from,
 * not by its address.
 */
#include "renderer/passes/scene3d/collect.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/hash/siphash.hpp"
#include "base/math/srgb.hpp"
#include "renderer/passes/mesh/mesh_geometry.hpp"

namespace florn::renderer::scene3d {

namespace collect_detail {

// A node still to visit with its parent's world matrix.
struct Pending {
  domain::NodeId node;
  base::Mat4 parent;
};

// Alpha is coverage, not an encoded colour, so it passes through unchanged.
domain::Rgba linear(const domain::Rgba& colour) {
  return {base::decode_srgb(colour.red), base::decode_srgb(colour.green), base::decode_srgb(colour.blue), colour.alpha};
}

// Transforms the eight corners of the local box instead of each vertex. The result encloses the
// geometry but can be loose: a sphere of radius 1 turned by 45 degrees about z reaches 1.41 in x
// and y.
void grow(std::optional<pick::WorldBox>& bounds, const base::Mat4& world, const mesh::MeshGeometry& geometry) {
  // Keeps the bounds empty when nothing has vertices, and protects the read of the first position.
  if (geometry.positions.empty()) return;
  base::Vec3 lo{geometry.positions[0][0], geometry.positions[0][1], geometry.positions[0][2]};
  base::Vec3 hi = lo;
  for (const auto& p : geometry.positions) {
    lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
    hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
  }
  // Bits 0, 1 and 2 pick the high side in x, y and z: corner 5 is (hi.x, lo.y, hi.z).
  for (int corner = 0; corner < 8; ++corner) {
    const base::Vec3 local{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                           (corner & 4) != 0 ? hi.z : lo.z};
    const base::Vec3 w = world.transform_point(local);
    // The first corner starts the box. Starting from a zero box would always pull in the origin.
    if (!bounds) {
      bounds = pick::WorldBox{w, w};
      continue;
    }
    bounds->min = {std::min(bounds->min.x, w.x), std::min(bounds->min.y, w.y), std::min(bounds->min.z, w.z)};
    bounds->max = {std::max(bounds->max.x, w.x), std::max(bounds->max.y, w.y), std::max(bounds->max.z, w.z)};
  }
}

// The same source and shading give equal geometry.
std::uint64_t parametric_identity(const domain::MeshSource& source, bool flat) {
  base::SipHasher13 h(0, 0);
  // The kind and the shading go in first, so that different kinds with the same numbers, or flat
  // and smooth versions of one mesh, hash differently.
  h.write_u8(static_cast<std::uint8_t>(source.kind.index())).write_u8(flat ? 1 : 0);
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, domain::MeshSource::Box>) {
          h.write_f32(kind.size.x).write_f32(kind.size.y).write_f32(kind.size.z);
        } else if constexpr (std::is_same_v<K, domain::MeshSource::Sphere>) {
          h.write_f32(kind.radius).write_u32(kind.segments);
        } else if constexpr (std::is_same_v<K, domain::MeshSource::Plane>) {
          h.write_f32(kind.size.x).write_f32(kind.size.y);
        } else {
          // Takes whatever kind is left, so a new kind without an asset fails to compile until it
          // gets its own branch.
          h.write(kind.asset.bytes());
        }
      },
      source.kind);
  return h.finish();
}

std::uint64_t imported_identity(const domain::AssetId& asset, std::size_t part) {
  base::SipHasher13 h(0, 0);
  // The leading 0xFF stands where a parametric hash has its kind index, which keeps the two sorts
  // of input apart. The part number separates the pieces of one model.
  h.write_u8(0xFF).write(asset.bytes()).write_u64(part);
  return h.finish();
}

void add_part(Collection& out, const domain::NodeId& node, const base::Mat4& world,
              std::shared_ptr<const mesh::MeshGeometry> geometry, const domain::Material& material,
              std::uint64_t identity) {
  // Must run before the geometry is moved into the draw below, which leaves this pointer null.
  grow(out.bounds, world, *geometry);
  MeshDraw draw;
  draw.node = node;
  draw.model = world;
  draw.base_color = linear(material.base_color);
  draw.geometry = std::move(geometry);
  draw.metallic = material.metallic;
  draw.roughness = material.roughness;
  draw.geometry_identity = identity;
  // The source holds one alternative at a time, so at most one of `texture` and `texture_scene` is
  // set.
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
    // Only this node's mesh is left out; `collect` still goes on to its children.
    if (!parts) return;
    const import::ImportedParts& list = **parts;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Parts use the model's own materials. The material on the scene's mesh is not applied.
      add_part(out, node, world, list[i].geometry, list[i].material, imported_identity(imported->asset, i));
    }
    return;
  }
  const bool flat = mesh.shading == domain::MeshShading::Flat;
  // Tessellated anew on each call, so equal meshes have different pointers; the identity is what
  // shows them to be equal.
  auto geometry = std::make_shared<const mesh::MeshGeometry>(mesh::tessellate(mesh.source, flat));
  add_part(out, node, world, std::move(geometry), mesh.material, parametric_identity(mesh.source, flat));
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
  // Starts with the root, so a child list that leads back to it can't draw it.
  std::unordered_set<domain::NodeId> seen{scene.root()};
  const auto push_children = [&stack](const domain::Node& node, const base::Mat4& world) {
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      stack.push_back(Pending{*child, world});
    }
  };
  push_children(*root, base::Mat4::identity());
  while (!stack.empty()) {
    // Taken out by value, because pushing children may reallocate the stack and leave a reference
    // dangling.
    const Pending pending = std::move(stack.back());
    stack.pop_back();
    const domain::Node* node = scene.node(pending.node);
    // Children are pushed only further down, so skipping a node here drops its whole subtree.
    if (node == nullptr || !node->visible || !seen.insert(pending.node).second) continue;
    // The node's own transform applies first, then the parent's: a point at 0.5 scaled by 2 under
    // a parent moved by 10 lands at 11.
    const base::Mat4 world = pending.parent * node->transform.matrix();
    if (const auto* mesh = node->data.get_if<domain::Mesh>()) add_mesh(out, pending.node, world, *mesh, meshes);
    push_children(*node, world);
  }
  return out;
}

}  // namespace florn::renderer::scene3d
