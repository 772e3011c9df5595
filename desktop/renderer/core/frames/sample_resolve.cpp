#include "renderer/core/frames/sample_resolve.hpp"

#include "base/error/error.hpp"
#include "renderer/core/gpu/targets.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

std::expected<SampleResolve, gpu::GpuError> SampleResolve::create(const gpu::Device& device) {
  SampleResolve resolve;
  gpu::BindGroupLayoutEntry samples{0, gpu::ShaderStage::fragment, gpu::BindingType::unfilterable_float_texture};
  samples.multisampled = true;
  FLORN_TRY(resolve.layout_, device.create_bind_group_layout({"sample resolve layout", {samples}}));
  FLORN_TRY(resolve.pipeline_layout_,
            device.create_pipeline_layout({"sample resolve pipeline layout", {resolve.layout_}}));
  FLORN_TRY(resolve.vertex_,
            device.create_shader_module({"sample resolve", &gpu::shaders::renderer_shaders, "grid.vert"}));
  FLORN_TRY(resolve.fragment_,
            device.create_shader_module({"sample resolve", &gpu::shaders::renderer_shaders, "sample_resolve.frag"}));
  FLORN_TRY(resolve.decoding_fragment_,
            device.create_shader_module(
                {"sample resolve", &gpu::shaders::renderer_shaders, "sample_resolve_decode.frag"}));
  return resolve;
}

void SampleResolve::resolve(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
                            const gpu::TextureView& target, std::span<const ScissorRect> within, CoverBy by) {
  const gpu::TextureFormat format = target.format();
  auto pipeline = pipelines_.find(format);
  if (pipeline == pipelines_.end()) {
    gpu::RenderPipelineDescriptor p;
    p.label = "sample resolve";
    p.layout = pipeline_layout_;
    p.vertex.module = vertex_;
    p.fragment = gpu::FragmentState{gpu::is_srgb(format) ? decoding_fragment_ : fragment_, "main",
                                    {gpu::ColorTargetState{format}}};
    auto made = device.create_render_pipeline(p);
    if (!made) {
      device.report_error(made.error());
      return;
    }
    pipeline = pipelines_.emplace(format, std::move(*made)).first;
  }
  auto view = samples.create_view();
  if (!view) {
    device.report_error(view.error());
    return;
  }
  auto binding = device.create_bind_group({"sample resolve binding", layout_, {{0, *view}}});
  if (!binding) {
    device.report_error(binding.error());
    return;
  }
  gpu::RenderPassDescriptor d;
  d.label = "resolve";
  // A whole resolve draws every pixel: the target's old content is never
  // loaded then.
  d.color_attachments.push_back(
      {target, std::nullopt, within.empty() ? gpu::LoadOp::clear : gpu::LoadOp::load, gpu::StoreOp::store, gpu::Color{}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  pass.set_pipeline(pipeline->second);
  pass.set_bind_group(0, *binding);
  draw_covering_triangle(pass, within, samples.size().width, samples.size().height, by);
  pass.end();
}

}  // namespace florn::renderer
