#include "renderer/passes/mesh_pass/mesh_pass.hpp"

#include <array>
#include <cstring>

#include "base/error/error.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

namespace mesh_pass_detail {

// A buffer created holding `bytes`, for `usage` only.
std::expected<gpu::Buffer, gpu::GpuError> buffer_holding(const gpu::Device& device, const char* label,
                                                         std::span<const std::byte> bytes,
                                                         gpu::BufferUsages usage) {
  // Mapped creation wants whole words; the tail stays zero.
  const std::uint64_t size = (bytes.size() + 3) / 4 * 4;
  // The last argument asks for a buffer that is mapped from the start, so the bytes can be copied
  // in directly. It has to be unmapped before the GPU may use it. 5 bytes would get a buffer of 8.
  FLORN_TRY(gpu::Buffer buffer, device.create_buffer({label, size, usage, true}));
  std::memcpy(buffer.mapped_range().data(), bytes.data(), bytes.size());
  buffer.unmap();
  return buffer;
}

}  // namespace mesh_pass_detail

std::expected<MeshPass, gpu::GpuError> MeshPass::create(const gpu::Device& device, const gpu::Queue& queue,
                                                        gpu::TextureFormat format, std::uint32_t sample_count,
                                                        const Environment& environment, const ShadowMap& shadow_map,
                                                        const gpu::BindGroupLayout& scene_texture_layout) {
  MeshPass pass(environment);
  FLORN_TRY(gpu::ShaderModule vertex, device.create_shader_module({"mesh", &gpu::shaders::pass_shaders, "mesh.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module({"mesh", &gpu::shaders::pass_shaders, "mesh.frag"}));
  FLORN_TRY(gpu::ShaderModule caster,
            device.create_shader_module({"shadow cast", &gpu::shaders::pass_shaders, "shadow_cast.vert"}));
  FLORN_TRY(pass.scene_layout_,
            device.create_bind_group_layout(
                {"mesh scene",
                 {{0, gpu::ShaderStage::vertex | gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(pass.scene_buffer_, device.create_buffer({"mesh scene", sizeof(MeshSceneUniform),
                                                      gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  // The position in this list is the group number that draw binds: 0 for the scene uniform, 1 for
  // the shadow map, 2 for the batch texture. Reordering it means changing the set_bind_group calls
  // and the shaders as well.
  FLORN_TRY(gpu::PipelineLayout layout,
            device.create_pipeline_layout(
                {"mesh", {pass.scene_layout_, shadow_map.receive_layout(), scene_texture_layout}}));
  FLORN_TRY(gpu::PipelineLayout caster_layout,
            device.create_pipeline_layout({"shadow cast", {shadow_map.cast_layout()}}));

  gpu::RenderPipelineDescriptor mesh;
  mesh.label = "mesh";
  mesh.layout = layout;
  // Offsets follow the field order of MeshVertex: position 0, normal 12, colour 24, material 40,
  // uv 48, with a stride of 56. A change to the struct has to be repeated here, since nothing but
  // its total size is checked at compile time.
  mesh.vertex = {vertex,
                 "main",
                 {{sizeof(MeshVertex),
                   gpu::VertexStepMode::vertex,
                   {{gpu::VertexFormat::float32x3, 0, 0},
                    {gpu::VertexFormat::float32x3, 12, 1},
                    {gpu::VertexFormat::float32x4, 24, 2},
                    {gpu::VertexFormat::float32x2, 40, 3},
                    {gpu::VertexFormat::float32x2, 48, 4}}}}};
  mesh.primitive = {gpu::PrimitiveTopology::triangle_list, gpu::FrontFace::ccw, gpu::CullMode::back};
  // Shared by both pipelines, so the shadow map and the depth target of draw must both be
  // depth32float. A fragment is kept only when it is nearer than what is already stored.
  gpu::DepthStencilState depth;
  depth.format = gpu::TextureFormat::depth32float;
  depth.depth_write_enabled = true;
  depth.depth_compare = gpu::CompareFunction::less;
  mesh.depth_stencil = depth;
  mesh.multisample.count = sample_count;
  mesh.fragment = gpu::FragmentState{fragment, "main", {{format, gpu::BlendState::alpha_blending(), gpu::ColorWrite::all}}};
  FLORN_TRY(pass.pipeline_, device.create_render_pipeline(mesh));

  gpu::RenderPipelineDescriptor cast;
  cast.label = "shadow cast";
  cast.layout = caster_layout;
  // Reads the same vertex buffer as the main pipeline, so the stride is still the whole MeshVertex
  // although only the position is used.
  cast.vertex = {caster, "main", {{sizeof(MeshVertex), gpu::VertexStepMode::vertex, {{gpu::VertexFormat::float32x3, 0, 0}}}}};
  // Nothing is culled here, so a plane casts a shadow whichever side faces the light. There is no
  // fragment stage either, as only depth is written.
  cast.primitive = {gpu::PrimitiveTopology::triangle_list, gpu::FrontFace::ccw, gpu::CullMode::none};
  cast.depth_stencil = depth;
  FLORN_TRY(pass.caster_, device.create_render_pipeline(cast));

  FLORN_TRY(pass.white_, device.create_texture({"mesh untextured",
                                                {1, 1, 1},
                                                1,
                                                1,
                                                gpu::TextureFormat::rgba8unorm,
                                                gpu::TextureUsage::texture_binding | gpu::TextureUsage::copy_dst,
                                                {}}));
  // One opaque white texel, 4 bytes in a single row. It gives batches without a texture something
  // to bind, so one pipeline serves both kinds.
  const std::array<std::byte, 4> white{std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}, std::byte{0xFF}};
  FLORN_TRY_VOID(queue.write_texture({pass.white_}, white, {0, 4, 1}, {1, 1, 1}));
  FLORN_TRY(gpu::TextureView white_view, pass.white_.create_view());
  gpu::SamplerDescriptor nearest;
  nearest.label = "mesh untextured";
  FLORN_TRY(gpu::Sampler sampler, device.create_sampler(nearest));
  // Uses the same layout as the scene textures, which is what lets draw put either group in slot
  // 2.
  FLORN_TRY(pass.untextured_, device.create_bind_group(
                                  {"mesh untextured", scene_texture_layout, {{0, white_view}, {1, sampler}}}));
  return pass;
}

void MeshPass::prepare(const camera::Camera3d& camera, std::span<const MeshDraw> draws) {
  frame_.prepare(camera, draws);
}

// Makes the GPU buffers match the frame's lists and returns whether there is anything to draw. An
// empty frame returns false but leaves older buffers in place, so callers must go by the result
// and not by whether the buffers exist.
bool MeshPass::ensure_buffers(const gpu::Device& device) {
  if (frame_.vertices().empty() || frame_.indices().empty()) return false;
  if (!frame_.geometry_changed() && vertices_ && indices_) return true;
  // Both buffers are created before either member changes, so vertices and indices of different
  // frames are never paired.
  auto vertices = mesh_pass_detail::buffer_holding(device, "mesh vertices", std::as_bytes(std::span(frame_.vertices())),
                                                   gpu::BufferUsage::vertex);
  auto indices = mesh_pass_detail::buffer_holding(device, "mesh indices", std::as_bytes(std::span(frame_.indices())),
                                                  gpu::BufferUsage::index);
  if (!vertices || !indices) {
    device.report_error(!vertices ? vertices.error() : indices.error());
    // Dropping both buffers and leaving the changed flag up makes the next call try the upload
    // again.
    vertices_.reset();
    indices_.reset();
    return false;
  }
  // The old buffers stay alive until the GPU is done with them.
  vertices_ = std::move(*vertices);
  indices_ = std::move(*indices);
  // Cleared only after both uploads succeeded; until the next prepare, later calls return early.
  frame_.clear_geometry_changed();
  return true;
}

void MeshPass::draw_shadow(const gpu::Device& device, gpu::CommandEncoder& encoder, const ShadowMap& shadow_map) {
  const bool has_geometry = ensure_buffers(device);
  gpu::RenderPassDepthStencilAttachment depth;
  depth.view = shadow_map.view();
  depth.depth_load_op = gpu::LoadOp::clear;
  depth.depth_clear_value = 1.0F;
  // The pass begins even when there is nothing to cast, because its clear to 1.0, the far end of
  // the depth range, is what removes the shadows of the previous frame.
  gpu::RenderPass pass = encoder.begin_render_pass({"shadow cast", {}, depth});
  // With kernel[2] at 0.5 or below no caster is drawn and the map is only cleared.
  if (has_geometry && shadow_map.light().kernel[2] > 0.5F && vertices_ && indices_) {
    pass.set_pipeline(caster_);
    pass.set_bind_group(0, shadow_map.cast_group());
    pass.set_vertex_buffer(0, *vertices_);
    pass.set_index_buffer(*indices_, gpu::IndexFormat::uint32);
    // One call covers every batch, since textures play no part in the depth pass.
    pass.draw_indexed(static_cast<std::uint32_t>(frame_.indices().size()));
  }
  pass.end();
}

void MeshPass::draw(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                    const gpu::TextureView& colour, const gpu::TextureView& depth, const ShadowMap& shadow_map,
                    const SceneTextureCache& textures) {
  // Without geometry no pass is recorded, so the colour and depth targets keep their contents.
  if (!ensure_buffers(device)) return;
  const MeshSceneUniform& uniform = frame_.uniform();
  if (auto written = queue.write_buffer(scene_buffer_, 0, std::as_bytes(std::span(&uniform, 1))); !written) {
    return device.report_error(written.error());
  }
  auto scene_group = device.create_bind_group({"mesh scene", scene_layout_, {{0, gpu::BufferBinding{scene_buffer_}}}});
  // Everything that can fail and return early comes before begin_render_pass, so no pass is left
  // open on an error.
  if (!scene_group) return device.report_error(scene_group.error());
  gpu::RenderPassColorAttachment target;
  target.view = colour;
  // Loading colour, and depth below, keeps what earlier passes drew, and meshes are hidden by
  // anything nearer that is already in the depth target.
  target.load_op = gpu::LoadOp::load;
  gpu::RenderPassDepthStencilAttachment depth_target;
  depth_target.view = depth;
  depth_target.depth_load_op = gpu::LoadOp::load;
  gpu::RenderPass pass = encoder.begin_render_pass({"mesh", {target}, depth_target});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, *scene_group);
  pass.set_bind_group(1, shadow_map.receive_group());
  pass.set_vertex_buffer(0, *vertices_);
  pass.set_index_buffer(*indices_, gpu::IndexFormat::uint32);
  for (const MeshBatch& batch : frame_.batches()) {
    const gpu::BindGroup* texture = &untextured_;
    if (batch.texture_scene) {
      const InstanceTarget* material =
          textures.current(TargetKey::scene(*batch.texture_scene, TargetPurpose::Material, 0));
      // When the cache has no current target for the scene, the batch is still drawn, with the
      // white texture.
      if (material != nullptr) texture = &material->bind_group;
    }
    // A mesh with vertices but no indices can leave a batch with start equal to end.
    if (batch.end <= batch.start) continue;
    pass.set_bind_group(2, *texture);
    // The arguments are index count, one instance and first index. Batch 72 to 108 draws 36
    // indices from 72. No vertex offset is needed, as prepare has already shifted the indices.
    pass.draw_indexed(batch.end - batch.start, 1, batch.start);
  }
  pass.end();
}

}  // namespace florn::renderer
