// `Gpu::render_3d`: one frame of an open 3D scene.

#include <spdlog/spdlog.h>

#include "renderer/gpu/clear_target.hpp"
#include "renderer/gpu/gpu.hpp"

namespace florn::renderer {

// Records in dependency order: textures for the materials, then light and mesh data, the shadow
// map, ground and meshes in the multisampled target, and last the resolve into the frame's target.
std::expected<FrameStats, GpuError> Gpu::render_3d(const domain::Document& document, const domain::SceneId& scene_id,
                                                   const camera::Camera3d& camera, import::ImportedMeshes& meshes,
                                                   const std::optional<gpu::Texture>& offscreen,
                                                   const SceneTextureRender& render_2d) {
  // Comes before the scene check, so the retained canvas is invalidated even when nothing is
  // drawn.
  invalidate_retained_canvas();
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return FrameStats{};
  const scene3d::Collection collection = scene3d::collect(*scene, meshes);

  SceneTextureCache& cache = *canvas_.textures;
  Scene3dPasses& passes = *canvas_3d_;
  cache.tick();
  spdlog::trace("render frame kind=3d");
  std::vector<TargetKey> used_keys;
  gpu::CommandEncoder encoder = device_.create_command_encoder("frame 3d");
  // Work recorded before a material texture's own submission goes first.
  const auto flush = [&] {
    // A finished encoder takes no more commands, so a fresh one replaces it. The capture is by
    // reference, so the code below goes on recording into the replacement.
    queue_.submit({encoder.finish()});
    encoder = device_.create_command_encoder("frame 3d (continued)");
  };
  Scene3dContext context{device_, queue_, &passes, &cache, &meshes, flush, render_2d, &used_keys};

  // This first call makes `bound_scenes` current, which decides the material textures to render.
  passes.meshes->prepare(camera, collection.meshes);
  const std::vector<domain::SceneId> materials = passes.meshes->bound_scenes();
  render_material_textures(document, materials, 0, context);

  if (collection.bounds) {
    const shadow::ShadowFit fit = shadow::fit((*collection.bounds)[0], (*collection.bounds)[1]);
    passes.shadow->write_light(device_, queue_, &fit);
  } else {
    passes.shadow->write_light(device_, queue_, nullptr);
  }
  passes.ground->prepare(camera);
  // The context lent the same passes to the material textures, so this scene's camera and meshes
  // are prepared again before they are drawn.
  passes.meshes->prepare(camera, collection.meshes);

  auto target = acquire_frame_target(offscreen);
  if (!target) {
    // What was recorded before the target failed is still submitted.
    queue_.submit({encoder.finish()});
    return std::unexpected(target.error());
  }
  auto colour = targets_.msaa_colour.create_view();
  auto depth = targets_.depth.create_view();
  if (!colour || !depth) {
    device_.report_error(!colour ? colour.error() : depth.error());
    queue_.submit({encoder.finish()});
    return FrameStats{};
  }
  const std::array<std::uint8_t, 3> background = dot_grid_.style().background;
  // The first component goes into the lowest byte: {0x17, 0x20, 0x30} becomes 0x302017.
  clear_target(encoder, *colour,
               std::uint32_t{background[0]} | (std::uint32_t{background[1]} << 8) | (std::uint32_t{background[2]} << 16));
  // The shadow pass is recorded ahead of the ground and mesh draws that are given its result.
  passes.meshes->draw_shadow(device_, encoder, *passes.shadow);
  passes.ground->draw(device_, queue_, encoder, *colour, *depth, *passes.shadow);
  passes.meshes->draw(device_, queue_, encoder, *colour, *depth, *passes.shadow, cache);

  cache.retain(used_keys);
  {
    // The pass draws nothing and exists for its resolve: `load` keeps the samples drawn above, and
    // `discard` drops them once resolved.
    gpu::RenderPassColorAttachment resolve;
    resolve.view = *colour;
    resolve.load_op = gpu::LoadOp::load;
    resolve.store_op = gpu::StoreOp::discard;
    resolve.resolve_target = target->view;
    encoder.begin_render_pass({"resolve", {resolve}, std::nullopt}).end();
  }
  queue_.submit({encoder.finish()});
  cache.finish_frame();
  // Presenting follows the submission that fills the image; a target without a surface texture has
  // nothing to present.
  if (target->surface_texture) target->surface_texture->present();

  FrameStats stats;
  stats.redrawn = 1;
  stats.frames = 1;
  stats.mesh_tris = passes.meshes->index_count() / 3;
  stats.missing_textures = cache.misses();
  stats.budget_excess = cache.peak_overage_bytes();
  stats.scene_textures_rendered = cache.renders();
  return stats;
}

}  // namespace florn::renderer
