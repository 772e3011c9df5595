// `Gpu::render_3d`: one frame of an open 3D scene.

#include <algorithm>

#include <spdlog/spdlog.h>

#include "renderer/canvas/overlays/overlay_layer.hpp"
#include "renderer/core/gpu/clear_target.hpp"
#include "renderer/core/gpu/frame_counters.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer {

// Records the whole frame into one encoder: overlay textures, material textures, shadow, ground,
// meshes, overlays, then the resolve into the target. A missing scene or one of another kind
// answers empty stats, not an error; the error returned is that of acquiring the target.
std::expected<FrameStats, GpuError> Gpu::render_3d(const domain::Document& document, const domain::SceneId& scene_id,
                                                   const camera::Camera3d& camera, const camera::Camera2d& view,
                                                   const selection::OverlayStack& stack,
                                                   import::ImportedMeshes& meshes,
                                                   const std::optional<gpu::Texture>& offscreen) {
  // Runs ahead of the scene check, so even a call that draws nothing makes the next canvas frame
  // redraw.
  invalidate_retained_canvas();
  const domain::Scene* scene = document.scene(scene_id);
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return FrameStats{};
  const scene3d::Collection collection = scene3d::collect(*scene, meshes);

  SceneTextureCache& cache = *canvas_.textures;
  Scene3dPasses& passes_3d = *canvas_3d_;
  cache.tick();
  spdlog::trace("render frame frame={}", cache.frame());
  // Zeroed here because the statistics at the end read these counters as this frame's own.
  frame_counters() = {};
  // 3D scenes shown inside the material scenes draw through the same passes.
  const SceneTexture3d nested_3d = nested_scene_3d(meshes);
  PassRenderers renderers = canvas_.pass_renderers();
  renderers.scene_3d = &nested_3d;
  PassSet passes(device_, queue_, canvas_staging_, renderers);
  passes.encoder() = device_.create_command_encoder("frame 3d");
  settle_retained(passes.encoder());
  if (frame_timer_) frame_timer_->begin_frame(passes.encoder());
  // The overlays' own lists and scene textures; the canvas draws no images.
  ImportedMeshFigures figures;
  figures.read = meshes.parses();
  figures.held = meshes.revision();
  figures.has_source = meshes.resident() > 0;
  const std::vector<scene_draw::ImageDraw> images = overlay_preparation_->render_scene_textures(
      passes, stack, view, {}, &document, {image_uploads_.total(), figures});

  // This first prepare is what makes `bound_scenes` name the material scenes, whose textures have
  // to be rendered before the meshes that show them are drawn.
  passes_3d.meshes->prepare(camera, collection.instances);
  const std::vector<domain::SceneId> materials = passes_3d.meshes->bound_scenes();
  render_material_textures(document, materials, 0, passes);
  // Each side is at least 1, so a view 0 wide still gives the images a usable viewport.
  const base::Vec2 viewport{std::max(view.viewport.x, 1.0F), std::max(view.viewport.y, 1.0F)};
  canvas_.images->prepare(images);
  canvas_.images->upload_prepared_into(device_, passes.upload(), {{0.0F, 0.0F}, viewport, 1.0F});

  if (collection.bounds) {
    const shadow::ShadowFit fit = shadow::fit(collection.bounds->min, collection.bounds->max);
    passes_3d.shadow->write_light(device_, queue_, &fit);
  } else {
    passes_3d.shadow->write_light(device_, queue_, nullptr);
  }
  passes_3d.ground->prepare(camera);
  // Prepared a second time because 3D scenes nested in the materials went through these same
  // passes and left them set for their own cameras.
  passes_3d.meshes->prepare(camera, collection.instances);

  // Moves the encoder out, so each path through the function may call it only once. The early
  // returns below call it too, so that the uploads and textures already recorded still reach the
  // queue.
  const auto submit = [&] { submit_with_staging(queue_, canvas_staging_, std::move(passes.encoder())); };
  auto target = acquire_frame_target(offscreen);
  if (!target) {
    submit();
    return std::unexpected(target.error());
  }
  auto colour = targets_.msaa_colour.create_view();
  auto depth = targets_.depth.create_view();
  if (!colour || !depth) {
    device_.report_error(!colour ? colour.error() : depth.error());
    submit();
    return FrameStats{};
  }
  gpu::CommandEncoder& encoder = passes.encoder();
  // The packing follows `clear_target`, red lowest: a background of {16, 32, 48} becomes 0x302010.
  const std::array<std::uint8_t, 3> background = dot_grid_.style().background;
  clear_target(encoder, *colour,
               std::uint32_t{background[0]} | (std::uint32_t{background[1]} << 8) | (std::uint32_t{background[2]} << 16));
  // The shadow comes first since ground and meshes both take it as input; the ground and the
  // meshes then share one colour and one depth target.
  passes_3d.meshes->draw_shadow(device_, encoder, *passes_3d.shadow);
  passes_3d.ground->draw(device_, queue_, encoder, *colour, *depth, *passes_3d.shadow);
  passes_3d.meshes->draw(device_, queue_, encoder, *colour, *depth, *passes_3d.shadow, cache);
  // The overlays' merged text is laid out by the canvas text renderer, which
  // this frame leaves free.
  OverlayDrawers drawers{&*overlay_.quads, &*overlay_.paths, &*canvas_.texts, &*canvas_.images};
  // Recorded lists summed over the layers, so that `prepared_lists` is asked for as many as the
  // stack holds.
  std::size_t lists = 0;
  for (const auto& layer : stack.layers) lists += layer.recorded.size();
  const OverlayCounts counts = draw_overlay_layer(passes, *colour, targets_.clip_stencil, view, drawers,
                                                  overlay_preparation_->prepared_lists(passes, lists), stack);

  retain_frame_textures(passes);
  // Resolving waits until the overlays are drawn, since whatever reaches the multisampled target
  // later would be missing from the frame shown.
  sample_resolve_->resolve(device_, encoder, targets_.msaa_colour, target->view);
  if (frame_timer_) frame_timer_->end_frame(encoder);
  submit();
  cache.finish_frame();
  present_frame(*target, frame_timer_.has_value());

  FrameStats stats;
  stats.gpu_ms = frame_timer_ ? frame_timer_->last_ms() : std::nullopt;
  stats.redrawn = 1;
  stats.frames = 1;
  stats.quads = stack.quad_count();
  stats.glyphs = canvas_.texts->cache().instances().size() + counts.glyphs;
  std::uint64_t indices = 0;
  // The ends are unsigned, so a range whose end lies before its start counts 0 instead of wrapping
  // to a huge number.
  for (const PathRange& p : overlay_.paths->ranges()) indices += p.end > p.start ? p.end - p.start : 0;
  stats.path_tris = indices / 3 + counts.path_triangles;
  stats.offscreen_lists = frame_counters().offscreen_list_renders;
  stats.mesh_tris = passes_3d.meshes->index_count() / 3;
  stats.missing_textures = cache.misses();
  stats.budget_excess = cache.peak_overage_bytes();
  const FrameCounters& counters = frame_counters();
  stats.layer_textures_completed = counters.layer_renders;
  stats.shadow_masks_rendered = counters.shadow_masks_rendered;
  stats.blur_passes = counters.blur_passes;
  // The cache's render count takes in layers and shadow masks as well, which have their own
  // fields. With 5 renders, 2 layers and 1 mask, 2 scene textures remain; should the others
  // outnumber the renders, the answer is 0 rather than a wrapped difference.
  const std::uint64_t others = counters.layer_renders + counters.shadow_masks_rendered;
  stats.scene_textures_rendered = cache.renders() > others ? cache.renders() - others : 0;
  return stats;
}

}  // namespace florn::renderer
