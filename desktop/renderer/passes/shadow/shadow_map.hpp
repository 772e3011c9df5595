#pragma once
// `ShadowMap`: the key light's 1024 × 1024 depth map with its "key light"
// uniform, the comparison sampler and the bind groups casters and receivers
// use. The uniform starts as the identity with nothing casting.

#include <expected>

#include "gpu/gpu.hpp"
#include "renderer/passes/shadow/shadow_fit.hpp"

namespace florn::renderer {

class ShadowMap {
 public:
  static std::expected<ShadowMap, gpu::GpuError> create(const gpu::Device& device);

  // Writes the frame's uniform through the queue: the fit's, or identity
  // with nothing casting when there are no casters.
  void write_light(const gpu::Device& device, const gpu::Queue& queue, const shadow::ShadowFit* fit);

  [[nodiscard]] const shadow::KeyLightUniform& light() const { return light_; }
  [[nodiscard]] const gpu::Texture& texture() const { return texture_; }
  [[nodiscard]] const gpu::TextureView& view() const { return view_; }
  [[nodiscard]] const gpu::Buffer& buffer() const { return buffer_; }
  [[nodiscard]] const gpu::BindGroupLayout& cast_layout() const { return cast_layout_; }
  [[nodiscard]] const gpu::BindGroup& cast_group() const { return cast_group_; }
  [[nodiscard]] const gpu::BindGroupLayout& receive_layout() const { return receive_layout_; }
  [[nodiscard]] const gpu::BindGroup& receive_group() const { return receive_group_; }

 private:
  gpu::Texture texture_;
  gpu::TextureView view_;
  gpu::Sampler sampler_;
  gpu::Buffer buffer_;
  gpu::BindGroupLayout cast_layout_;
  gpu::BindGroup cast_group_;
  gpu::BindGroupLayout receive_layout_;
  gpu::BindGroup receive_group_;
  shadow::KeyLightUniform light_;
};

}  // namespace florn::renderer
