#pragma once
// `RetainedCanvas`: the last finished canvas image of the window, without
// the overlays, one sample a pixel. A canvas frame resolves its 4-sample
// canvas into it, then copies it back into every sample
// (`reuse_samples`), so the overlays are always drawn over the same
// resolved canvas, whichever way the canvas was drawn. A frame whose
// canvas changed only inside a few rectangles starts from it and draws
// only those rectangles again.

#include <expected>
#include <span>

#include "gpu/gpu.hpp"
#include "renderer/passes/display_list/display_list_pass.hpp"

namespace florn::renderer {

class RetainedCanvas {
 public:
  // The image at the surface's size (each side at least 1) in the surface's
  // format without sRGB encoding, and the copy pipeline for 4-sample targets
  // of that format.
  static std::expected<RetainedCanvas, gpu::GpuError> create(const gpu::Device& device,
                                                             const gpu::SurfaceConfiguration& configuration);

  [[nodiscard]] const gpu::Texture& texture() const { return texture_; }
  [[nodiscard]] std::uint32_t width() const { return width_; }
  [[nodiscard]] std::uint32_t height() const { return height_; }

  // Render pass "resolve": `msaa` resolved into the image. The samples are
  // kept when `keep_samples`, else discarded. With rectangles only they are
  // resolved (the rest of the image is left as it is) and the samples kept.
  void resolve(gpu::CommandEncoder& encoder, const gpu::Texture& msaa, bool keep_samples,
               std::span<const ScissorRect> within = {}) const;
  // Render pass "reuse canvas samples": every sample of `msaa` takes the
  // image's texel byte for byte. With no rectangles the whole target is
  // cleared and copied; otherwise only the rectangles are, over what is
  // there.
  void reuse_samples(gpu::CommandEncoder& encoder, const gpu::Texture& msaa,
                     std::span<const ScissorRect> within = {}) const;

 private:
  gpu::Texture texture_;
  gpu::TextureView view_;
  gpu::BindGroup binding_;
  gpu::RenderPipeline pipeline_;
  gpu::TextureFormat plain_format_{};
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
};

}  // namespace florn::renderer
