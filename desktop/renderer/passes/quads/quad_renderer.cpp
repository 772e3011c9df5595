/*
 * Draws quads as instances of a short triangle strip, with paint parameters in a storage buffer
 * and the view in a uniform. Preparing uploads all three and builds running counts of the painted
 * and stroked quads; the draw calls then use those counts to choose, for a range, the cheaper
 * solid pipeline and the smaller strip where they suffice. Preparation must come before drawing,
 * since ranges index the uploaded list. Clipped draws differ only in their stencil test and use
 * the same buffers.
 */
#include "renderer/passes/quads/quad_renderer.hpp"

#include <cstring>

#include "base/error/error.hpp"
#include "renderer/passes/quads/preparation.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

gpu::BlendState straight_alpha_blend() {
  // Colour is multiplied by its alpha here, so shaders must give it unmultiplied. Alpha itself
  // uses the factor one: half-transparent over opaque gives 0.5 + 1 × 0.5 = 1, where src_alpha
  // would give 0.75 and leave the target see-through.
  return {{gpu::BlendFactor::src_alpha, gpu::BlendFactor::one_minus_src_alpha, gpu::BlendOperation::add},
          {gpu::BlendFactor::one, gpu::BlendFactor::one_minus_src_alpha, gpu::BlendOperation::add}};
}

gpu::DepthStencilState clipped_stencil() {
  gpu::DepthStencilState state;
  state.format = gpu::TextureFormat::stencil8;
  // The format has no depth part, so depth is neither written nor tested.
  state.depth_write_enabled = false;
  state.depth_compare = gpu::CompareFunction::always;
  // Keeping the stencil in every outcome lets many draws test against the same mask. Both faces
  // share the state, so winding does not matter.
  state.stencil_front = {gpu::CompareFunction::equal, gpu::StencilOperation::keep, gpu::StencilOperation::keep,
                         gpu::StencilOperation::keep};
  state.stencil_back = state.stencil_front;
  return state;
}

gpu::VertexBufferLayout QuadRenderer::instance_layout() {
  // Offsets must follow the memory layout of QuadDraw, whose array is uploaded byte for byte. The
  // attributes end at byte 80, and stepping is per instance, so all vertices of a strip see the
  // same quad.
  return {sizeof(scene_draw::QuadDraw),
          gpu::VertexStepMode::instance,
          {{gpu::VertexFormat::float32x4, 0, 0},
           {gpu::VertexFormat::float32x4, 16, 1},
           {gpu::VertexFormat::float32x4, 32, 2},
           {gpu::VertexFormat::float32x4, 48, 3},
           {gpu::VertexFormat::float32, 64, 4},
           {gpu::VertexFormat::float32, 68, 5},
           {gpu::VertexFormat::uint32x2, 72, 6}}};
}

std::expected<QuadRenderer, gpu::GpuError> QuadRenderer::create(const gpu::Device& device,
                                                                gpu::TextureFormat format,
                                                                std::uint32_t sample_count) {
  QuadRenderer r;
  FLORN_TRY(r.vertex_, device.create_shader_module({"quads", &gpu::shaders::pass_shaders, "quad.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module({"quads", &gpu::shaders::pass_shaders, "quad.frag"}));
  FLORN_TRY(gpu::ShaderModule solid_fragment,
            device.create_shader_module({"solid quads", &gpu::shaders::pass_shaders, "quad_solid.frag"}));
  FLORN_TRY(r.camera_, device.create_buffer({"quad camera", sizeof(camera::Camera),
                                             gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(r.layout_, device.create_bind_group_layout(
                           {"quad layout",
                            {{0, gpu::ShaderStage::vertex, gpu::BindingType::uniform_buffer},
                             {1, gpu::ShaderStage::fragment, gpu::BindingType::read_only_storage_buffer}}}));
  FLORN_TRY(r.paints_, device.create_buffer({"quad paint parameters", initial_paint_entries * 16,
                                             gpu::BufferUsage::storage | gpu::BufferUsage::copy_dst}));
  // Needs the camera buffer, the layout and the paint buffer, so it comes after all three.
  FLORN_TRY_VOID(r.rebuild_bind_group(device));
  FLORN_TRY(r.pipeline_layout_, device.create_pipeline_layout({"quad pipeline layout", {r.layout_}}));
  FLORN_TRY(r.instances_,
            device.create_buffer({"quad instances", initial_instances * sizeof(scene_draw::QuadDraw),
                                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst}));
  gpu::RenderPipelineDescriptor d;
  d.label = "quad pipeline";
  d.layout = r.pipeline_layout_;
  d.vertex = {r.vertex_, "main", {instance_layout()}};
  d.primitive.topology = gpu::PrimitiveTopology::triangle_strip;
  d.multisample.count = sample_count;
  d.fragment = gpu::FragmentState{fragment, "main", {{format, straight_alpha_blend(), gpu::ColorWrite::all}}};
  FLORN_TRY_VOID(create_plain_and_clipped(device, d, "clipped quad pipeline", r.plain_, r.clipped_));
  d.label = "solid quad pipeline";
  // The second pair differs from the first only in label and fragment shader; the rest of the
  // descriptor is reused so that the two stay interchangeable within a pass.
  d.fragment->module = solid_fragment;
  FLORN_TRY_VOID(
      create_plain_and_clipped(device, d, "clipped solid quad pipeline", r.solid_plain_, r.solid_clipped_));
  return r;
}

// The group refers to the paint buffer itself, so it must be rebuilt whenever that buffer is
// replaced. The instance buffer is bound separately and can grow without this.
std::expected<void, gpu::GpuError> QuadRenderer::rebuild_bind_group(const gpu::Device& device) {
  FLORN_TRY(bind_group_, device.create_bind_group({"quad bind group",
                                                   layout_,
                                                   {{0, gpu::BufferBinding{camera_}}, {1, gpu::BufferBinding{paints_}}}}));
  return {};
}

void QuadRenderer::prepare_into(const gpu::Device& device, const UploadTarget& upload, const camera::Camera2d& view,
                                std::span<const scene_draw::QuadDraw> quads, const paint_params::PaintArena& arena) {
  // Whatever the buffers hold from here on is no earlier preparation's.
  preparation_ = next_preparation();
  if (quads.empty()) return;
  // Asks for at least one entry, since the binding needs a buffer of some size even when no quad
  // uses the arena.
  const Growth paints = grow_buffer(device, paints_, paint_capacity_, std::max<std::uint64_t>(arena.size(), 1), 16,
                                    "quad paint parameters", gpu::BufferUsage::storage | gpu::BufferUsage::copy_dst);
  if (paints == Growth::Failed) return;
  if (paints == Growth::Replaced) {
    if (auto rebuilt = rebuild_bind_group(device); !rebuilt) return device.report_error(rebuilt.error());
  }
  const std::vector<std::uint8_t> paint_bytes = arena.gpu_bytes();
  upload.write_buffer(paints_, 0, std::as_bytes(std::span(paint_bytes)));
  if (grow_buffer(device, instances_, instance_capacity_, quads.size(), sizeof(scene_draw::QuadDraw), "quad instances",
                  gpu::BufferUsage::vertex | gpu::BufferUsage::copy_dst) == Growth::Failed) {
    return;
  }
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
  upload.write_buffer(instances_, 0, std::as_bytes(quads));
  // One more than the number of quads, so that `end` may equal that number and still be looked up.
  painted_before_.resize(quads.size() + 1);
  stroked_before_.resize(quads.size() + 1);
  std::uint32_t painted = 0;
  std::uint32_t stroked = 0;
  for (std::size_t i = 0; i < quads.size(); ++i) {
    // Stored before quad i is counted, so entry i covers the quads before it. For solid, gradient,
    // solid the entries are 0, 0, 1, 1.
    painted_before_[i] = painted;
    stroked_before_[i] = stroked;
    const std::uint32_t kind = quads[i].paint[0];
    if (kind == paint_params::paint_gradient || kind == paint_params::paint_mesh) ++painted;
    if (quads[i].stroke_width > 0.0F) ++stroked;
  }
  painted_before_[quads.size()] = painted;
  stroked_before_[quads.size()] = stroked;
}

// Replaces the view alone; the quads, their counts and the preparation number stay, so a pan or
// zoom needs no full preparation.
void QuadRenderer::write_camera(const UploadTarget& upload, const camera::Camera2d& view) {
  const camera::Camera uniform = view.uniform();
  upload.write_buffer(camera_, 0, std::as_bytes(std::span(&uniform, 1)));
}

bool QuadRenderer::solid_range(std::uint32_t start, std::uint32_t end) const {
  // Ranges beyond the prepared quads draw with the general pipelines.
  if (end >= painted_before_.size() || start > end) return false;
  // Equal counts at both ends mean no gradient or mesh in between. With 0, 0, 1, 1 the range 2 to
  // 3 is solid and 1 to 3 is not.
  return painted_before_[start] == painted_before_[end];
}

std::uint32_t QuadRenderer::vertices_per_quad(std::uint32_t start, std::uint32_t end) const {
  constexpr std::uint32_t kRectangle = 4;
  constexpr std::uint32_t kBand = 10;
  // The larger strip is the fallback for a range without counts, as it is the one used when
  // strokes are present.
  if (end >= stroked_before_.size() || start > end) return kBand;
  // A strip of n vertices has n - 2 triangles, so this is 2 against 8 per quad. One stroked quad
  // puts the whole range on the larger strip, because a draw has a single vertex count.
  return stroked_before_[start] == stroked_before_[end] ? kRectangle : kBand;
}

void QuadRenderer::draw_prepared_in_pass(gpu::RenderPass& pass, std::uint32_t start, std::uint32_t end) const {
  // Also keeps end - start from wrapping round.
  if (start >= end) return;
  pass.set_pipeline(solid_range(start, end) ? solid_plain_ : plain_);
  pass.set_bind_group(0, bind_group_);
  pass.set_vertex_buffer(0, instances_);
  // The first instance is `start`, so the range reads its quads from the shared buffer without
  // rebinding it at an offset.
  pass.draw(vertices_per_quad(start, end), end - start, 0, start);
}

void QuadRenderer::draw_clip_range(gpu::RenderPass& pass, std::uint32_t start, std::uint32_t end,
                                   std::uint32_t reference) const {
  if (start >= end) return;
  // The pipeline fixes the comparison and the pass holds the value, so one pipeline serves every
  // clip. The value stays set on the pass after this draw.
  pass.set_stencil_reference(reference);
  pass.set_pipeline(solid_range(start, end) ? solid_clipped_ : clipped_);
  pass.set_bind_group(0, bind_group_);
  pass.set_vertex_buffer(0, instances_);
  pass.draw(vertices_per_quad(start, end), end - start, 0, start);
}

}  // namespace florn::renderer
