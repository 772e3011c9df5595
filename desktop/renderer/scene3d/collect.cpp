#include "renderer/scene3d/collect.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/hash/siphash.hpp"
#include "base/math/srgb.hpp"
#include "domain/scene/scene_kind.hpp"

namespace florn::renderer::scene3d {

namespace collect_detail {

domain::Rgba linear(const domain::Rgba& c) {
  return {base::decode_srgb(c.red), base::decode_srgb(c.green), base::decode_srgb(c.blue), c.alpha};
}

std::optional<domain::SceneId> material_scene(const domain::Material& material) {
  if (const auto* scene = std::get_if<domain::TextureSource::Scene>(&material.base_color_texture.kind)) {
    return scene->scene;
  }
  return std::nullopt;
}

void grow(std::optional<std::array<base::Vec3, 2>>& bounds, const base::Mat4& world, const mesh::MeshGeometry& g) {
  if (g.positions.empty()) return;
  constexpr float inf = std::numeric_limits<float>::infinity();
  base::Vec3 lo{inf, inf, inf};
  base::Vec3 hi{-inf, -inf, -inf};
  for (const auto& p : g.positions) {
    lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
    hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
  }
  for (int corner = 0; corner < 8; ++corner) {
    const base::Vec3 w = world.transform_point(
        {(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z});
    if (!bounds) {
      bounds = std::array<base::Vec3, 2>{w, w};
      continue;
    }
    auto& [min, max] = *bounds;
    min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
    max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
  }
}

// The same source and shading give equal geometry.
std::uint64_t parametric_identity(const domain::MeshSource& source, bool flat) {
  base::SipHasher13 h(0, 0);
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
          h.write(kind.asset.bytes());
        }
      },
      source.kind);
  return h.finish();
}

std::uint64_t imported_identity(const domain::AssetId& asset, std::size_t part) {
  base::SipHasher13 h(0, 0);
  h.write_u8(0xFF).write(asset.bytes()).write_u64(part);
  return h.finish();
}

}  // namespace collect_detail

Collection collect(const domain::Scene& scene, import::ImportedMeshes& meshes) {
  Collection out;
  if (scene.kind() != domain::SceneKind::ThreeD) return out;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return out;
  const auto add = [&](const domain::Node& node, const base::Mat4& world,
                       std::shared_ptr<const mesh::MeshGeometry> geometry, const domain::Material& material,
                       std::uint64_t identity) {
    collect_detail::grow(out.bounds, world, *geometry);
    MeshDraw draw;
    draw.node = node.id;
    draw.model = world;
    draw.base_color = collect_detail::linear(material.base_color);
    draw.geometry = std::move(geometry);
    draw.metallic = material.metallic;
    draw.roughness = material.roughness;
    draw.texture_scene = collect_detail::material_scene(material);
    draw.geometry_identity = identity;
    out.meshes.push_back(std::move(draw));
  };
  // An explicit stack: children pushed in reverse so they pop in order. The
  // visited count bounds the walk should a broken tree hold a cycle.
  std::vector<std::pair<domain::NodeId, base::Mat4>> stack;
  for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) stack.emplace_back(*it, base::Mat4{});
  std::size_t visited = 0;
  const std::size_t limit = scene.nodes().size();
  while (!stack.empty() && visited++ <= limit) {
    auto [id, parent] = std::move(stack.back());
    stack.pop_back();
    const domain::Node* node = scene.node(id);
    if (node == nullptr || !node->visible) continue;
    const base::Mat4 world = parent * node->transform.matrix();
    if (const auto* mesh = std::get_if<domain::Mesh>(&node->data.kind)) {
      if (const auto* imported = std::get_if<domain::MeshSource::Imported>(&mesh->source.kind)) {
        const import::ImportedMeshes::Outcome parts = meshes.resolve(imported->asset);
        if (parts) {
          const import::ImportedParts& list = **parts;
          for (std::size_t i = 0; i < list.size(); ++i) {
            add(*node, world, list[i].geometry, list[i].material,
                collect_detail::imported_identity(imported->asset, i));
          }
        }
      } else {
        const bool flat = mesh->shading == domain::MeshShading::Flat;
        add(*node, world, std::make_shared<const mesh::MeshGeometry>(mesh::tessellate(mesh->source, flat)),
            mesh->material, collect_detail::parametric_identity(mesh->source, flat));
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.emplace_back(*it, world);
  }
  return out;
}

}  // namespace florn::renderer::scene3d
