#pragma once
// `SampleResolve`: resolves the window's four-sample colour target into a
// single-sample texture by drawing the mean of each pixel's samples. The
// samples hold encoded colour; a target in an sRGB format is given the mean
// decoded, so its encoding writes the same bytes a plain target receives. Unlike a resolve attachment, whose averaging some drivers
// (the CPU rasteriser among them) run through a shader of their own that is
// compiled anew in every process, this draw's shader is ours and is kept in
// the driver's shader cache like every other.

#include <expected>
#include <map>
#include <span>

#include "gpu/gpu.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

class SampleResolve {
 public:
  static std::expected<SampleResolve, gpu::GpuError> create(const gpu::Device& device);

  // Records a pass that overwrites `target` with the resolved `samples` (a
  // four-sample texture of the target's size, in its format without sRGB
  // encoding): all of it when
  // `within` is empty, else only inside those rectangles, held to them `by`
  // the scissor or the viewport, the rest of the target kept. `samples`
  // keeps its content. Failures go to the device's error report.
  void resolve(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
               const gpu::TextureView& target, std::span<const ScissorRect> within = {},
               CoverBy by = CoverBy::scissor);

 private:
  gpu::BindGroupLayout layout_;
  gpu::PipelineLayout pipeline_layout_;
  gpu::ShaderModule vertex_;
  gpu::ShaderModule fragment_;
  gpu::ShaderModule decoding_fragment_;
  // One pipeline a target format, made on first use.
  std::map<gpu::TextureFormat, gpu::RenderPipeline> pipelines_;
};

}  // namespace florn::renderer
