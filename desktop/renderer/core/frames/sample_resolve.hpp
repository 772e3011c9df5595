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
#include <optional>
#include <span>

#include "gpu/gpu.hpp"
#include "renderer/core/frames/rect_cover.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

class UploadTarget;

class SampleResolve {
 public:
  static std::expected<SampleResolve, gpu::GpuError> create(const gpu::Device& device);

  // Records a pass that overwrites all of `target` with the resolved
  // `samples` (a four-sample texture of the target's size, in its format
  // without sRGB encoding). `samples` keeps its content. Failures go to the
  // device's error report.
  void resolve(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
               const gpu::TextureView& target);
  // The same inside `within` alone, in one draw, the rest of the target
  // kept; nothing when no rectangle is left. The rectangles reach the GPU
  // through `upload`, staged on `encoder`.
  void resolve_within(const gpu::Device& device, const UploadTarget& upload, gpu::CommandEncoder& encoder,
                      const gpu::Texture& samples, const gpu::TextureView& target,
                      std::span<const ScissorRect> within);

 private:
  // The pipelines of a target format, made on its first use: the whole
  // target's and the rectangles'.
  struct Pipelines {
    gpu::RenderPipeline whole;
    gpu::RenderPipeline within;
  };
  const Pipelines* pipelines_for(const gpu::Device& device, gpu::TextureFormat format);
  // Records the resolve: of the whole target, or of the `rects` rectangles
  // last written to `rects_`.
  void record(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Texture& samples,
              const gpu::TextureView& target, std::optional<std::uint32_t> rects);
  // The bind group of `samples`; none (reported) when it cannot be made.
  std::optional<gpu::BindGroup> binding(const gpu::Device& device, const gpu::Texture& samples) const;

  gpu::BindGroupLayout layout_;
  gpu::PipelineLayout pipeline_layout_;
  gpu::ShaderModule vertex_;
  gpu::VertexState rect_vertex_;
  gpu::ShaderModule fragment_;
  gpu::ShaderModule decoding_fragment_;
  std::map<gpu::TextureFormat, Pipelines> pipelines_;
  RectCover rects_;
};

}  // namespace florn::renderer
