#pragma once
// `QuadRenderer`: every rounded rectangle of the 2D canvas, one instance a
// rectangle (the draw list's `QuadDraw`, uploaded unchanged), expanded from a
// four-vertex strip, edges anti-aliased analytically, paints evaluated from
// the draw list's paint arena. A plain pipeline and a stencil-clipped twin,
// each with a solid-paint variant that draws the runs without gradient or
// mesh paints, pixel for pixel alike but far cheaper on a software device.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/upload_target.hpp"
#include "renderer/passes/paint_params/paint_arena.hpp"

namespace florn::renderer {

class QuadRenderer {
 public:
  static constexpr std::uint64_t initial_instances = 4096;
  static constexpr std::uint64_t initial_paint_entries = 256;

  static std::expected<QuadRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                           std::uint32_t sample_count);

  // Uploads the camera, the arena and the quads, growing buffers to the next
  // power of two; zero quads write nothing at all.
  void prepare_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view,
                    std::span<const scene_draw::QuadDraw> quads, const paint_params::PaintArena& arena);
  // Writes the camera alone: the quads and paints prepared last stay, seen
  // through `view`.
  void write_camera(const UploadTarget& upload, const camera::Camera2d& view);
  // Quads start..end with the plain pipeline; nothing when start ≥ end.
  void draw_prepared_in_pass(gpu::RenderPass& pass, std::uint32_t start, std::uint32_t end) const;
  // The same with the clipped pipeline, where the stencil equals `reference`.
  void draw_clip_range(gpu::RenderPass& pass, std::uint32_t start, std::uint32_t end,
                       std::uint32_t reference) const;

  [[nodiscard]] std::uint64_t instance_capacity() const { return instance_capacity_; }
  [[nodiscard]] std::uint64_t paint_capacity() const { return paint_capacity_; }
  // Changes whenever `prepare_into` fills the renderer anew.
  [[nodiscard]] std::uint64_t preparation() const { return preparation_; }
  [[nodiscard]] const gpu::Buffer& instance_buffer() const { return instances_; }
  [[nodiscard]] const gpu::BindGroup& bind_group() const { return bind_group_; }
  [[nodiscard]] const gpu::BindGroupLayout& bind_group_layout() const { return layout_; }
  [[nodiscard]] const gpu::PipelineLayout& pipeline_layout() const { return pipeline_layout_; }
  [[nodiscard]] const gpu::ShaderModule& vertex_module() const { return vertex_; }
  // Whether quads start..end of the last preparation all have solid paints,
  // so the solid-paint pipelines draw them.
  [[nodiscard]] bool solid_range(std::uint32_t start, std::uint32_t end) const;
  // Vertices each instance of quads start..end draws: ten when one may be a
  // ring, whose band alone takes ten (quad.vert), else four.
  [[nodiscard]] std::uint32_t vertices_per_quad(std::uint32_t start, std::uint32_t end) const;
  // The vertex layout of the instance records, for pipelines that share it.
  [[nodiscard]] static gpu::VertexBufferLayout instance_layout();

 private:
  std::expected<void, gpu::GpuError> rebuild_bind_group(const gpu::Device& device);

  gpu::ShaderModule vertex_;
  gpu::Buffer camera_;
  gpu::Buffer paints_;
  gpu::Buffer instances_;
  gpu::BindGroupLayout layout_;
  gpu::BindGroup bind_group_;
  gpu::PipelineLayout pipeline_layout_;
  gpu::RenderPipeline plain_;
  gpu::RenderPipeline clipped_;
  gpu::RenderPipeline solid_plain_;
  gpu::RenderPipeline solid_clipped_;
  // Per prepared quad, the number of quads before it with a gradient or mesh
  // paint, and with a stroke; one more entry each for the end.
  std::vector<std::uint32_t> painted_before_;
  std::vector<std::uint32_t> stroked_before_;
  std::uint64_t instance_capacity_ = initial_instances;
  std::uint64_t paint_capacity_ = initial_paint_entries;
  std::uint64_t preparation_ = 0;
};

// The straight-alpha blend every 2D pipeline uses.
[[nodiscard]] gpu::BlendState straight_alpha_blend();
// The stencil state of clipped content: equal to the reference, keep.
[[nodiscard]] gpu::DepthStencilState clipped_stencil();

}  // namespace florn::renderer
