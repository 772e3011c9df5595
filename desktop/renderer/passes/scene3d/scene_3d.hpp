#pragma once
// 3D pictures of the renderer core: the passes one colour format draws 3D
// scenes with, the orbit camera a 3D scene texture is seen through, the key
// light of a 3D render, the sizes of 2D scenes used as mesh materials, and
// the two texture renders: `render_scene_texture_3d` (a 3D scene into its
// cached texture) and `render_material_textures` (the 2D scenes its meshes
// sample). Both render only what is missing or out of date.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "domain/document/document.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/passes/display_list/pass_set.hpp"
#include "renderer/passes/grid/grid_renderer.hpp"
#include "renderer/passes/ground/ground_pass.hpp"
#include "renderer/passes/mesh_pass/mesh_pass.hpp"
#include "renderer/passes/scene3d/collect.hpp"
#include "renderer/passes/shadow/shadow_map.hpp"

namespace florn::renderer {

// The shadow map, ground and mesh passes of one colour format (4 samples).
struct Scene3dPasses {
  std::optional<ShadowMap> shadow;
  std::optional<GroundPass> ground;
  std::optional<MeshPass> meshes;

  // The floor's lines take the dot colour; the environment both colours.
  static std::expected<Scene3dPasses, gpu::GpuError> create(const gpu::Device& device, const gpu::Queue& queue,
                                                            gpu::TextureFormat format, const GridStyle& dot_grid,
                                                            const gpu::BindGroupLayout& scene_texture_layout);
};

// The camera a 3D scene texture of width × height is drawn with: the scene's
// own perspective camera (its distance held to 0.05..10000) unless its
// position is on its target; else a view from yaw π/4, pitch π/6 fitted
// to the bounds, or from 8 units at the origin without bounds.
[[nodiscard]] camera::Camera3d texture_camera(const domain::SceneCamera& camera, const std::optional<pick::WorldBox>& bounds,
                                              std::uint32_t width, std::uint32_t height);

// The key light of a 3D render: fitted around the casters' bounds, or the
// disabled form (identity, nothing casting) without them.
[[nodiscard]] shadow::KeyLightUniform key_light_for(const std::optional<pick::WorldBox>& casters);

// The texture size of a 2D material scene's content: one texel per scene
// unit, rounded, each side held to 8..2048; none for missing or empty bounds.
[[nodiscard]] std::optional<std::array<std::uint32_t, 2>> material_texture_size(
    const std::optional<scene_draw::Rect>& bounds);

// The key of the material texture of a scene.
[[nodiscard]] inline TargetKey material_key(const domain::SceneId& scene) {
  return TargetKey::scene(scene, TargetPurpose::Material, 0);
}

// The dependency digest of a 3D scene texture: the level, the meshes (ids,
// geometry identities and the freshness of every material texture they
// sample), the scene's camera and the imported meshes' revision.
[[nodiscard]] std::uint64_t scene_texture_3d_digest(std::uint32_t level, const scene3d::Collection& collection,
                                                    const domain::SceneCamera& camera, std::uint64_t mesh_source,
                                                    const SceneTextureCache& cache);

// Renders the 2D scenes `scenes` (in order) that meshes sample into their
// material textures at `level` through the pass set (nothing at level 2 or
// deeper). A scene the document lacks, or whose content has no extent,
// releases its material texture; 3D scenes are left alone; fresh textures
// are not rendered again.
void render_material_textures(const domain::Document& document, std::span<const domain::SceneId> scenes,
                              std::uint32_t level, PassSet& passes);

// Renders the 3D scene into the cache's target of `key` when its freshness
// changed (material textures first, one level deeper), submitted on its own
// after what the pass set recorded. Answers the triangles drawn, 0 when
// nothing was drawn.
std::uint64_t render_scene_texture_3d(const domain::Document& document, const domain::Scene& scene,
                                      const TargetKey& key, PixelSize size, std::uint32_t level, PassSet& passes,
                                      Scene3dPasses& passes_3d, import::ImportedMeshes& meshes);

}  // namespace florn::renderer
