/*
 * Draws the canvas background as one covering triangle, with the dot or the pixel fragment shader
 * picked once at creation. Creation builds the pipeline and a bind group over a single uniform
 * buffer; each draw packs the view and the current style into that buffer, then records the render
 * pass. A changed style therefore shows at the next draw with no GPU object rebuilt.
 */
#include "renderer/passes/grid/grid_renderer.hpp"

#include <cstring>

#include "base/error/error.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

namespace {

// Copies the float's raw bytes with no bounds check, so `offset` may be at most 60.
void put(std::array<std::byte, GridRenderer::kUniformSize>& block, std::size_t offset, float value) {
  std::memcpy(block.data() + offset, &value, sizeof value);
}

}  // namespace

std::expected<GridRenderer, gpu::GpuError> GridRenderer::create(const gpu::Device& device,
                                                                gpu::TextureFormat format, GridStyle style,
                                                                bool pixel) {
  GridRenderer grid;
  grid.style_ = style;
  grid.pixel_ = pixel;
  FLORN_TRY(gpu::ShaderModule vertex,
            device.create_shader_module({"canvas grid", &gpu::shaders::renderer_shaders, "grid.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module(
                {"canvas grid", &gpu::shaders::renderer_shaders, pixel ? "pixel_grid.frag" : "dot_grid.frag"}));
  FLORN_TRY(grid.uniform_, device.create_buffer({"dotgrid uniform", kUniformSize,
                                                 gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(gpu::BindGroupLayout layout,
            device.create_bind_group_layout(
                {"dotgrid layout", {{0, gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(grid.bind_group_, device.create_bind_group({"dotgrid bind group", layout, {{0, gpu::BufferBinding{grid.uniform_}}}}));
  FLORN_TRY(gpu::PipelineLayout pipeline_layout,
            device.create_pipeline_layout({"dotgrid pipeline layout", {layout}}));
  gpu::RenderPipelineDescriptor d;
  d.label = "dotgrid pipeline";
  d.layout = pipeline_layout;
  d.vertex.module = vertex;
  // The colour view given to `draw` must have 4 samples too, since a pipeline and its attachments
  // have to agree.
  d.multisample.count = 4;
  gpu::ColorTargetState target{format};
  if (pixel) target.blend = gpu::BlendState::alpha_blending();
  d.fragment = gpu::FragmentState{fragment, "main", {target}};
  FLORN_TRY(grid.pipeline_, device.create_render_pipeline(d));
  return grid;
}

std::array<std::byte, GridRenderer::kUniformSize> GridRenderer::uniform_block(const camera::Camera2d& view) const {
  std::array<std::byte, kUniformSize> block{};
  put(block, 0, view.viewport.x);
  put(block, 4, view.viewport.y);
  put(block, 8, view.center.x);
  put(block, 12, view.center.y);
  put(block, 16, view.zoom);
  put(block, 20, style_.size);
  put(block, 24, style_.dot);
  // Bytes 28 to 31 stay zero so that each colour starts on a 16-byte boundary. At c = 2 the writes
  // land at 40 and 56, which leaves 44 and 60 for the alphas.
  for (int c = 0; c < 3; ++c) {
    put(block, 32 + 4 * c, colour_unit(style_.background[c]));
    put(block, 48 + 4 * c, colour_unit(style_.dot_colour[c]));
  }
  put(block, 44, 1.0f);
  put(block, 60, pixel_ ? style_.dot : 1.0f);
  return block;
}

void GridRenderer::draw(const gpu::Queue& queue, gpu::CommandEncoder& encoder, const gpu::TextureView& colour,
                        const std::optional<gpu::TextureView>& resolve, const camera::Camera2d& view,
                        std::span<const ScissorRect> within) const {
  const auto block = uniform_block(view);
  // On failure nothing is recorded, so `colour` is not even cleared.
  if (auto written = queue.write_buffer(uniform_, 0, block); !written) {
    gpu::Device{queue.owner_}.report_error(written.error());
    return;
  }
  gpu::RenderPassDescriptor d;
  d.label = "canvas";
  // A clear ignores scissor rectangles and would wipe the pixels outside `within`, so only a full
  // dot grid may clear.
  const bool clear = !pixel_ && within.empty();
  d.color_attachments.push_back({colour, resolve, clear ? gpu::LoadOp::clear : gpu::LoadOp::load,
                                 gpu::StoreOp::store, gpu::Color{0.0, 0.0, 0.0, 1.0}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  draw_covering_triangle(pass, within);
  pass.end();
}

}  // namespace florn::renderer
