/*
 * Records full-target render passes whose parameters live in slots of one uniform buffer. `create`
 * builds the layouts, the first buffer and six pipelines; afterwards `blur_axis` and `composite`
 * each store a block through `write_params` and bind it as group 0 at the offset returned. The
 * passes are only recorded into the caller's encoder, while the blocks go straight to the queue,
 * which is why each pass takes a slot of its own.
 */
#include "renderer/passes/blur/blur_renderer.hpp"

#include "base/error/error.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

// Needs `uniform_layout_` to exist already. The buffer holds 256 × 256 = 65536 bytes, but the bind
// group exposes just the 64 bytes of one block; the dynamic offset moves that window from slot to
// slot.
std::expected<void, gpu::GpuError> BlurRenderer::new_parameter_buffer(const gpu::Device& device) {
  FLORN_TRY(params_, device.create_buffer({"blur parameter blocks", slot_count * slot_size,
                                           gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  FLORN_TRY(uniform_, device.create_bind_group(
                          {"blur uniform", uniform_layout_, {{0, gpu::BufferBinding{params_, 0, sizeof(BlurUniform)}}}}));
  next_slot_ = 0;
  return {};
}

std::expected<BlurRenderer, gpu::GpuError> BlurRenderer::create(const gpu::Device& device, gpu::TextureFormat format,
                                                                const gpu::BindGroupLayout& texture_layout) {
  BlurRenderer r;
  const auto module = [&](const char* name) {
    return device.create_shader_module({"blur", &gpu::shaders::pass_shaders, name});
  };
  FLORN_TRY(gpu::ShaderModule vertex, module("blur.vert"));
  gpu::BindGroupLayoutEntry uniform_entry{0, gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer};
  // Lets one bind group serve every slot. In return, each `set_bind_group` for group 0 must pass
  // an offset.
  uniform_entry.has_dynamic_offset = true;
  FLORN_TRY(r.uniform_layout_, device.create_bind_group_layout({"blur uniform layout", {uniform_entry}}));
  FLORN_TRY_VOID(r.new_parameter_buffer(device));
  FLORN_TRY(gpu::PipelineLayout blur_layout,
            device.create_pipeline_layout({"blur pipeline layout", {r.uniform_layout_, texture_layout}}));
  // Group 0 is the parameter block; groups 1 to 3 are the layer so far, the effect and the mask,
  // in the order `composite` binds them.
  FLORN_TRY(gpu::PipelineLayout composite_layout,
            device.create_pipeline_layout(
                {"effect composite layout", {r.uniform_layout_, texture_layout, texture_layout, texture_layout}}));
  // The pipelines share the vertex shader and take no vertex buffers. There is no blend state, so
  // a fragment's output replaces the target's texel, and mixing with the layer has to happen in
  // the shader. A sample count of 1 means the targets must be single-sampled.
  const auto pipeline = [&](const char* label, const char* fragment_name,
                            const gpu::PipelineLayout& layout) -> std::expected<gpu::RenderPipeline, gpu::GpuError> {
    FLORN_TRY(gpu::ShaderModule fragment, module(fragment_name));
    gpu::RenderPipelineDescriptor d;
    d.label = label;
    d.layout = layout;
    d.vertex = {vertex, "main", {}};
    d.multisample.count = 1;
    d.fragment = gpu::FragmentState{fragment, "main", {{format, std::nullopt, gpu::ColorWrite::all}}};
    return device.create_render_pipeline(d);
  };
  // These three share `blur_layout`, so `blur_axis` can run whichever of them the caller passes.
  FLORN_TRY(r.blur_, pipeline("blur", "blur.frag", blur_layout));
  FLORN_TRY(r.inverse_, pipeline("silhouette inverse", "silhouette_inverse.frag", blur_layout));
  FLORN_TRY(r.spread_, pipeline("shadow spread", "shadow_spread.frag", blur_layout));
  // The positions must follow `CompositeRequest::Kind` (Drop 0, Inner 1, Background 2), since
  // `composite` indexes the array with the kind.
  FLORN_TRY(r.composites_[0], pipeline("fragment_drop", "composite_drop.frag", composite_layout));
  FLORN_TRY(r.composites_[1], pipeline("fragment_inner", "composite_inner.frag", composite_layout));
  FLORN_TRY(r.composites_[2], pipeline("fragment_background", "composite_background.frag", composite_layout));
  return r;
}

std::pair<gpu::BindGroup, std::uint32_t> BlurRenderer::write_params(const gpu::Device& device,
                                                                     const gpu::Queue& queue,
                                                                     const BlurUniform& block) {
  // The 257th block starts a new buffer at offset 0. Bind groups handed out earlier still refer to
  // the previous buffer, so passes already recorded keep their parameters.
  if (next_slot_ >= slot_count) {
    if (auto made = new_parameter_buffer(device); !made) device.report_error(made.error());
  }
  // Slot 3 starts at byte 768. The spacing exceeds the 64-byte block because dynamic uniform
  // offsets must be aligned, by default to 256 bytes in WebGPU.
  const auto offset = static_cast<std::uint32_t>(next_slot_ * slot_size);
  if (auto written = queue.write_buffer(params_, offset, std::as_bytes(std::span(&block, 1))); !written) {
    device.report_error(written.error());
  }
  ++next_slot_;
  return {uniform_, offset};
}

// A full blur takes two calls, the second reading the first one's target with `direction` turned
// to the other axis. Source and target must be different textures, as a pass cannot sample the
// texture it renders to.
void BlurRenderer::blur_axis(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                             const gpu::BindGroup& source, const gpu::TextureView& target, const BlurUniform& block,
                             const gpu::RenderPipeline& pipeline, gpu::LoadOp load) {
  const auto [group, offset] = write_params(device, queue, block);
  gpu::RenderPassDescriptor d;
  d.label = "blur variant";
  d.color_attachments.push_back({target, std::nullopt, load, gpu::StoreOp::store});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(pipeline);
  const std::array<std::uint32_t, 1> offsets{offset};
  pass.set_bind_group(0, group, offsets);
  pass.set_bind_group(1, source);
  pass.draw(3, 1, 0, 0);
  pass.end();
}

void BlurRenderer::composite(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                             const CompositeRequest& request) {
  // Just the colour and resolution are filled in; sigma, spread, offset and direction stay zero.
  BlurUniform block;
  block.color = request.color;
  block.resolution = {static_cast<float>(request.size[0]), static_cast<float>(request.size[1])};
  const auto [group, offset] = write_params(device, queue, block);
  gpu::RenderPassDescriptor d;
  d.label = "ordered effect composite";
  // The target is cleared rather than loaded because the layer so far arrives as the texture
  // `request.current`; the target therefore has to be another texture.
  d.color_attachments.push_back({request.target, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(composites_[request.kind]);
  const std::array<std::uint32_t, 1> offsets{offset};
  pass.set_bind_group(0, group, offsets);
  pass.set_bind_group(1, request.current);
  pass.set_bind_group(2, request.effect);
  pass.set_bind_group(3, request.mask);
  pass.draw(3, 1, 0, 0);
  pass.end();
}

}  // namespace florn::renderer
