/*
 * Turns clips into stencil updates. `prepare` flattens the clips into shared instance and vertex
 * buffers and records each clip's range; `draw_clip` later replays those ranges into a render pass
 * with a push or pop pipeline pair. Clips that land exactly on whole pixels also get a `PixelBox`.
 * The buffers hold scene coordinates, so after a camera move `write_camera` can refresh the
 * uniform and the boxes without rebuilding geometry.
 */
#include "renderer/passes/clip/clip_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/error/error.hpp"
#include "renderer/passes/quads/preparation.hpp"
#include "renderer/passes/quads/quad_renderer.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

namespace {

// Updates only samples whose stencil equals the reference. Pushing at reference 0 writes 1; a
// nested push at reference 1 writes 2 only where both clips overlap, and popping at 2 restores 1.
// Once updated, a sample no longer equals the reference, so overlapping shapes of one clip count
// once. Both faces behave alike, which keeps mirrored shapes working.
gpu::DepthStencilState clip_stencil(gpu::StencilOperation on_pass) {
  gpu::DepthStencilState state;
  state.format = gpu::TextureFormat::stencil8;
  state.depth_write_enabled = false;
  state.depth_compare = gpu::CompareFunction::always;
  state.stencil_front = {gpu::CompareFunction::equal, gpu::StencilOperation::keep, gpu::StencilOperation::keep,
                         on_pass};
  state.stencil_back = state.stencil_front;
  return state;
}

}  // namespace

// Gives the clip as a whole-pixel screen rectangle, or nothing when it is rotated, skewed,
// unevenly scaled, rounded, soft or off the pixel grid. With zoom 2, centre 0 and a resolution of
// 800, x = 10 lands on 420 and qualifies, while x = 10.25 lands on 420.5 and does not.
std::optional<PixelBox> pixel_aligned_box(const scene_draw::QuadDraw& clip, const camera::Camera2d& view) {
  const auto [ax, ay, bx, by] = clip.axes;
  const auto [x, y, width, height] = clip.place;
  // `by` may be negative, so a vertically flipped clip still qualifies; a horizontally flipped one
  // does not.
  const bool plain = ay == 0.0F && bx == 0.0F && ax > 0.0F && std::abs(by) == ax && width > 0.0F && height > 0.0F &&
                     clip.softness == 0.0F && clip.radius == std::array<float, 4>{};
  if (!plain) return std::nullopt;
  // The quad shader's own arithmetic, in the same single precision: the
  // edges must be whole numbers as the rasteriser sees them.
  const camera::Camera camera = view.uniform();
  const auto screen = [&](float scene, int axis) {
    return (scene - camera.center[axis]) * camera.zoom + camera.resolution[axis] * 0.5F;
  };
  const float x0 = screen(x, 0);
  const float x1 = screen(ax * width + x, 0);
  const float y0 = screen(y, 1);
  const float y1 = screen(by * height + y, 1);
  // From 2^24 on, a float has no fractional bits left, so being whole would prove nothing about
  // the edge. Written as a negation, the comparison also rejects NaN.
  constexpr float kLimit = 1 << 24;
  for (const float edge : {x0, x1, y0, y1}) {
    if (!(std::abs(edge) < kLimit) || edge != std::round(edge)) return std::nullopt;
  }
  // A flipped clip has y0 below y1 in the box, hence the min and max; x needs none because `ax`
  // and the width are positive.
  return PixelBox{static_cast<std::int64_t>(x0), static_cast<std::int64_t>(std::min(y0, y1)),
                  static_cast<std::int64_t>(x1), static_cast<std::int64_t>(std::max(y0, y1))};
}

std::expected<ClipRenderer, gpu::GpuError> ClipRenderer::create(const gpu::Device& device, gpu::TextureFormat format,
                                                                std::uint32_t sample_count) {
  ClipRenderer r;
  FLORN_TRY(gpu::ShaderModule quad_vertex,
            device.create_shader_module({"clip masks", &gpu::shaders::pass_shaders, "quad.vert"}));
  FLORN_TRY(gpu::ShaderModule clip_fragment,
            device.create_shader_module({"clip masks", &gpu::shaders::pass_shaders, "quad_clip.frag"}));
  FLORN_TRY(gpu::ShaderModule mask_vertex,
            device.create_shader_module({"path mask triangles", &gpu::shaders::pass_shaders, "mask.vert"}));
  FLORN_TRY(gpu::ShaderModule mask_fragment,
            device.create_shader_module({"path mask triangles", &gpu::shaders::pass_shaders, "mask.frag"}));
  FLORN_TRY(r.camera_, device.create_buffer({"clip camera", sizeof(camera::Camera),
                                             gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(gpu::BindGroupLayout layout,
            device.create_bind_group_layout(
                {"clip layout", {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(r.bind_group_, device.create_bind_group({"clip bind group", layout, {{0, gpu::BufferBinding{r.camera_}}}}));
  FLORN_TRY(gpu::PipelineLayout pipeline_layout, device.create_pipeline_layout({"clip pipeline layout", {layout}}));
  // Room for a single vertex, just so that a valid buffer exists; `prepare` replaces it when there
  // are mask triangles.
  FLORN_TRY(r.mask_buffer_,
            device.create_buffer({"mask vertices", 8, gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.instance_buffer_,
            device.create_buffer({"clip instances", initial_instances * sizeof(scene_draw::QuadDraw),
                                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  // A write mask of 0 leaves the colour target untouched. The format must still be given, since a
  // pipeline has to agree with the attachments of the pass it is used in.
  const gpu::ColorTargetState no_colour{format, std::nullopt, 0};

  gpu::RenderPipelineDescriptor shapes;
  shapes.layout = pipeline_layout;
  shapes.vertex = {quad_vertex, "main", {QuadRenderer::instance_layout()}};
  shapes.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  // Alpha-to-coverage is on, so the fragment's alpha decides how many samples of a pixel change
  // their stencil, which gives rounded or soft edges partial coverage. The mask pipelines below
  // leave it off and rely on triangle coverage.
  shapes.multisample = {sample_count, 0xFFFFFFFF, true};
  shapes.fragment = gpu::FragmentState{clip_fragment, "main", {no_colour}};
  shapes.label = "clip push";
  shapes.depth_stencil = clip_stencil(gpu::StencilOperation::increment_clamp);
  FLORN_TRY(r.push_, device.create_render_pipeline(shapes));
  // Reuses the descriptor, changing only the label and stencil operation. Pop must cover exactly
  // the samples push did, or stencil counts would be left behind.
  shapes.label = "clip pop";
  shapes.depth_stencil = clip_stencil(gpu::StencilOperation::decrement_clamp);
  FLORN_TRY(r.pop_, device.create_render_pipeline(shapes));

  gpu::RenderPipelineDescriptor masks;
  masks.layout = pipeline_layout;
  masks.vertex = {mask_vertex,
                  "main",
                  {{8, gpu::VertexStepMode::vertex, {{gpu::VertexFormat::float32x2, 0, 0}}}}};
  masks.multisample = {sample_count, 0xFFFFFFFF, false};
  masks.fragment = gpu::FragmentState{mask_fragment, "main", {no_colour}};
  masks.label = "path mask stencil";
  masks.depth_stencil = clip_stencil(gpu::StencilOperation::increment_clamp);
  FLORN_TRY(r.mask_push_, device.create_render_pipeline(masks));
  masks.depth_stencil = clip_stencil(gpu::StencilOperation::decrement_clamp);
  FLORN_TRY(r.mask_pop_, device.create_render_pipeline(masks));
  return r;
}

// Rebuilds the state for a list of clips. `masks` is keyed by a clip's index in `clips`: a clip
// with an entry is drawn from the mask's shapes and paths in place of its own quad, and a null map
// means there are no masks. The per-clip vectors gain one entry per clip, so one index addresses
// them all.
void ClipRenderer::prepare(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view,
                           std::span<const scene_draw::QuadDraw> clips,
                           const std::map<std::uint64_t, scene_draw::ClipMask>* masks) {
  // Whatever the buffers hold from here on is no earlier preparation's.
  preparation_ = next_preparation();
  instance_ranges_.clear();
  mask_ranges_.clear();
  boxes_.clear();
  masked_.clear();
  instances_.clear();
  mask_vertices_.clear();
  for (std::uint64_t i = 0; i < clips.size(); ++i) {
    const std::uint64_t first_instance = instances_.size();
    const std::uint64_t first_vertex = mask_vertices_.size();
    const scene_draw::ClipMask* mask = nullptr;
    if (masks != nullptr) {
      if (const auto found = masks->find(i); found != masks->end()) mask = &found->second;
    }
    masked_.push_back(mask != nullptr);
    if (mask == nullptr) {
      instances_.push_back(clips[i]);
      boxes_.push_back(pixel_aligned_box(clips[i], view));
    } else {
      // An empty box keeps the indices aligned and tells callers that a masked clip is not a plain
      // rectangle.
      boxes_.emplace_back();
      instances_.insert(instances_.end(), mask->shapes.begin(), mask->shapes.end());
    }
    // A clip is its whole shape, which the quad vertex shader draws in four
    // vertices only without a stroke.
    for (std::uint64_t k = first_instance; k < instances_.size(); ++k) instances_[k].stroke_width = 0.0F;
    if (mask != nullptr) {
      for (const scene_draw::PathDraw& path : mask->paths) {
        const float x_length = path.transform.x_axis().length();
        const float y_length = path.transform.y_axis().length();
        // Tessellation detail follows the longer transformed axis on screen: lengths 1 and 3 at
        // zoom 2 give 6. `std::max` returns its first argument when that is NaN, so the x length
        // is tested separately; a NaN y length already yields x.
        const float scale = (std::isnan(x_length) ? y_length : std::max(x_length, y_length)) * view.zoom;
        const auto mesh = tessellator_.mesh(path.path, scale);
        // Expands the indexed mesh into a plain triangle list in scene units. With the path
        // transform applied here, paths with different transforms can share one buffer and one
        // draw.
        for (const std::uint32_t index : mesh->fill.indices) {
          const base::Vec2 p = path.transform.transform_point(mesh->fill.positions[index]);
          mask_vertices_.push_back({p.x, p.y});
        }
      }
    }
    instance_ranges_.emplace_back(first_instance, instances_.size());
    mask_ranges_.emplace_back(first_vertex, mask_vertices_.size());
  }
  // Without mask vertices the old buffer stays, but every mask range is then empty, so `draw_clip`
  // does not read it. Otherwise a new buffer is created already mapped, filled and unmapped before
  // it is used.
  if (!mask_vertices_.empty()) {
    auto buffer = device.create_buffer(
        {"mask triangles", mask_vertices_.size() * sizeof(mask_vertices_[0]), gpu::BufferUsage::vertex, true});
    if (!buffer) return device.report_error(buffer.error());
    std::memcpy(buffer->mapped_range().data(), mask_vertices_.data(), mask_vertices_.size() * sizeof(mask_vertices_[0]));
    buffer->unmap();
    mask_buffer_ = std::move(*buffer);
  }
  // Growing comes before the write, because the instances may exceed the current capacity and a
  // replaced buffer must be the one that gets filled.
  if (grow_buffer(device, instance_buffer_, instance_capacity_, instances_.size(), sizeof(scene_draw::QuadDraw),
                  "clip instances", gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst) == Growth::Failed) {
    return;
  }
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
  if (!instances_.empty()) upload.write_buffer(instance_buffer_, 0, std::as_bytes(std::span(instances_)));
}

// For a changed camera with unchanged clips; `prepare` must have run before. Only the uniform and
// the boxes depend on the view here. Mask triangles keep the detail chosen for the zoom at
// preparation.
void ClipRenderer::write_camera(const UploadTarget& upload, const camera::Camera2d& view) {
  // A plain clip's shape is its first instance.
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (!masked_[i]) boxes_[i] = pixel_aligned_box(instances_[instance_ranges_[i].first], view);
  }
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
}

// An index out of range gives the same answer as a clip that is not pixel-aligned, so callers fall
// back to the stencil in both cases.
std::optional<PixelBox> ClipRenderer::pixel_box(std::uint64_t index) const {
  return index < boxes_.size() ? boxes_[index] : std::nullopt;
}

// Draws one prepared clip, its shapes first and then its mask triangles, under a single stencil
// reference. `pipelines` must be the push pair or the pop pair, with the reference set to the
// stencil level that pair expects. An index beyond the prepared clips draws nothing.
void ClipRenderer::draw_clip(gpu::RenderPass& pass, std::uint64_t index, std::uint32_t reference,
                             Pipelines pipelines) const {
  if (index >= instance_ranges_.size()) return;
  pass.set_stencil_reference(reference);
  pass.set_pipeline(*pipelines.shapes);
  pass.set_bind_group(0, bind_group_);
  pass.set_vertex_buffer(0, instance_buffer_);
  const auto [first, end] = instance_ranges_[index];
  // Each instance is a strip of four vertices, and the first-instance argument selects its record
  // in the shared buffer.
  for (std::uint64_t i = first; i < end; ++i) pass.draw(4, 1, 0, static_cast<std::uint32_t>(i));
  const auto [from, to] = mask_ranges_[index];
  if (from >= to) return;
  // The camera bind group set above stays valid, because both pipelines were created with the same
  // layout; only the vertex buffer has to change.
  pass.set_pipeline(*pipelines.masks);
  pass.set_vertex_buffer(0, mask_buffer_);
  pass.draw(static_cast<std::uint32_t>(to - from), 1, static_cast<std::uint32_t>(from), 0);
}

}  // namespace florn::renderer
