/*
 * Turns multisampled colour into a single-sample target with a fragment shader draw, over the
 * whole target or inside given rectangles. Creation builds the layouts and shader modules once;
 * pipelines wait until a target's format is known and are then kept by that format. Both public
 * entry points end in the same recording step, where an optional rectangle count selects the
 * pipeline, the load operation and the draw call. The rectangle path must fill `rects_` first,
 * because the recorded draw reads it.
 */
#include "renderer/core/frames/sample_resolve.hpp"

#include "base/error/error.hpp"
#include "renderer/core/gpu/targets.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"
#include "shaders/renderer_shaders.hpp"

namespace florn::renderer {

std::expected<SampleResolve, gpu::GpuError> SampleResolve::create(const gpu::Device& device) {
  SampleResolve resolve;
  // Slot 0 is the one `binding` fills with the view of the samples. Multisampled textures cannot
  // be read through a filtering sampler, hence the unfilterable type.
  gpu::BindGroupLayoutEntry samples{0, gpu::ShaderStage::fragment, gpu::BindingType::unfilterable_float_texture};
  samples.multisampled = true;
  FLORN_TRY(resolve.layout_, device.create_bind_group_layout({"sample resolve layout", {samples}}));
  FLORN_TRY(resolve.pipeline_layout_,
            device.create_pipeline_layout({"sample resolve pipeline layout", {resolve.layout_}}));
  FLORN_TRY(resolve.vertex_,
            device.create_shader_module({"sample resolve", &gpu::shaders::renderer_shaders, "grid.vert"}));
  FLORN_TRY(resolve.rect_vertex_, RectCover::vertex_state(device));
  FLORN_TRY(resolve.fragment_,
            device.create_shader_module({"sample resolve", &gpu::shaders::renderer_shaders, "sample_resolve.frag"}));
  FLORN_TRY(resolve.decoding_fragment_,
            device.create_shader_module(
                {"sample resolve", &gpu::shaders::renderer_shaders, "sample_resolve_decode.frag"}));
  return resolve;
}

const SampleResolve::Pipelines* SampleResolve::pipelines_for(const gpu::Device& device, gpu::TextureFormat format) {
  if (const auto found = pipelines_.find(format); found != pipelines_.end()) return &found->second;
  gpu::RenderPipelineDescriptor p;
  p.label = "sample resolve";
  p.layout = pipeline_layout_;
  p.vertex.module = vertex_;
  // A mean of 0.5 is decoded to about 0.214, which the sRGB target encodes back to 0.5; written
  // undecoded it would end up near 0.735.
  p.fragment = gpu::FragmentState{gpu::is_srgb(format) ? decoding_fragment_ : fragment_, "main",
                                  {gpu::ColorTargetState{format}}};
  auto whole = device.create_render_pipeline(p);
  // The descriptor is reused: layout and fragment state carry over, so both pipelines shade a
  // pixel alike.
  p.label = "sample resolve within";
  p.vertex = rect_vertex_;
  p.primitive = RectCover::primitive();
  auto within = device.create_render_pipeline(p);
  // Nothing is cached unless both pipelines exist, so a later call with this format tries again.
  // If both fail, only the first error is reported.
  if (!whole || !within) {
    device.report_error(whole ? within.error() : whole.error());
    return nullptr;
  }
  // Map nodes do not move, so this pointer stays valid when other formats are added.
  return &pipelines_.emplace(format, Pipelines{std::move(*whole), std::move(*within)}).first->second;
}

std::optional<gpu::BindGroup> SampleResolve::binding(const gpu::Device& device, const gpu::Texture& samples) const {
  auto view = samples.create_view();
  if (!view) {
    device.report_error(view.error());
    return std::nullopt;
  }
  auto binding = device.create_bind_group({"sample resolve binding", layout_, {{0, *view}}});
  if (!binding) {
    device.report_error(binding.error());
    return std::nullopt;
  }
  return std::move(*binding);
}

void SampleResolve::resolve(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
                            const gpu::TextureView& target) {
  record(device, encoder, samples, target, std::nullopt);
}

void SampleResolve::resolve_within(const gpu::Device& device, const UploadTarget& upload,
                                   gpu::CommandEncoder& encoder, const gpu::Texture& samples,
                                   const gpu::TextureView& target, std::span<const ScissorRect> within) {
  const std::uint32_t count = rects_.write(device, upload, within, samples.size().width, samples.size().height);
  if (count > 0) record(device, encoder, samples, target, count);
}

void SampleResolve::record(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
                           const gpu::TextureView& target, std::optional<std::uint32_t> rects) {
  const Pipelines* pipelines = pipelines_for(device, target.format());
  const std::optional<gpu::BindGroup> group = binding(device, samples);
  // Leaving before the pass begins keeps the target's content as it was.
  if (pipelines == nullptr || !group) return;
  gpu::RenderPassDescriptor d;
  d.label = "resolve";
  // A whole resolve draws every pixel: the target's old content is never
  // loaded then.
  d.color_attachments.push_back(
      {target, std::nullopt, rects ? gpu::LoadOp::load : gpu::LoadOp::clear, gpu::StoreOp::store, gpu::Color{}});
  gpu::RenderPass pass = encoder.begin_render_pass(d);
  // This tests whether a count is present, not its value: `resolve_within` has already dropped a
  // count of zero.
  pass.set_pipeline(rects ? pipelines->within : pipelines->whole);
  pass.set_bind_group(0, *group);
  if (rects) {
    rects_.draw(pass, *rects);
  } else {
    pass.draw(3, 1, 0, 0);
  }
  pass.end();
}

}  // namespace florn::renderer
