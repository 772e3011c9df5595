#pragma once
// `BlurRenderer`: full-target passes over layer and mask targets: one axis of
// a separable Gaussian blur, a layer's offset silhouette or its inverse, one
// axis of a spread (dilate or erode), and the composite of one effect (drop
// shadow, inner shadow, background blur) onto the layer. Parameters go into
// 256-byte slots of one uniform buffer, bound with dynamic offsets.

#include <array>
#include <cstdint>
#include <expected>
#include <utility>

#include "gpu/gpu.hpp"

namespace florn::renderer {

// The 64-byte parameter block of every blur pass.
struct BlurUniform {
  std::array<float, 4> color{};
  std::array<float, 2> offset{};
  std::array<float, 2> direction{};
  float sigma = 0.0F;
  float radius = 0.0F;
  std::array<float, 2> resolution{};
  float spread = 0.0F;
  float outside = 0.0F;
  std::array<float, 2> padding{};
};
static_assert(sizeof(BlurUniform) == 64);

inline constexpr int max_blur_taps = 64;

struct CompositeRequest {
  enum Kind : std::uint8_t { Drop = 0, Inner = 1, Background = 2 };

  gpu::BindGroup current;  // the layer so far
  gpu::BindGroup effect;   // the blurred mask or backdrop
  gpu::BindGroup mask;     // the node's own content or silhouette
  gpu::TextureView target;
  std::array<std::uint32_t, 2> size{};
  std::array<float, 4> color{};
  Kind kind = Drop;
};

class BlurRenderer {
 public:
  static constexpr std::uint32_t slot_count = 256;
  static constexpr std::uint64_t slot_size = 256;

  static std::expected<BlurRenderer, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                           const gpu::BindGroupLayout& texture_layout);

  // Writes the block into the next slot (a fresh buffer after 256), giving
  // the bind group and its dynamic offset.
  std::pair<gpu::BindGroup, std::uint32_t> write_params(const gpu::Device& device, const gpu::Queue& queue,
                                                        const BlurUniform& block);
  // One full-target pass of `pipeline` from `source` into `target`.
  void blur_axis(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                 const gpu::BindGroup& source, const gpu::TextureView& target, const BlurUniform& block,
                 const gpu::RenderPipeline& pipeline, gpu::LoadOp load);
  void composite(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                 const CompositeRequest& request);

  [[nodiscard]] const gpu::RenderPipeline& blur() const { return blur_; }
  [[nodiscard]] const gpu::RenderPipeline& silhouette_inverse() const { return inverse_; }
  [[nodiscard]] const gpu::RenderPipeline& shadow_spread() const { return spread_; }
  [[nodiscard]] std::uint32_t next_slot() const { return next_slot_; }
  [[nodiscard]] const gpu::Buffer& parameter_buffer() const { return params_; }

 private:
  std::expected<void, gpu::GpuError> new_parameter_buffer(const gpu::Device& device);

  gpu::BindGroupLayout uniform_layout_;
  gpu::Buffer params_;
  gpu::BindGroup uniform_;
  std::uint32_t next_slot_ = 0;
  gpu::RenderPipeline blur_;
  gpu::RenderPipeline inverse_;
  gpu::RenderPipeline spread_;
  std::array<gpu::RenderPipeline, 3> composites_;
};

}  // namespace florn::renderer
