#pragma once
// `GroundPass`: the floor of a 3D scene, the plane y = 0 drawn as one
// full-screen triangle whose fragments meet their view ray with the plane:
// grid lines whose spacing follows the view, faded with distance, darkened
// by the key light's shadow, and the plane's depth written so that the floor
// hides what lies below it. Per frame: `prepare`, then `draw` after the
// shadow pass and before the meshes (it clears the depth target).

#include <array>
#include <cstdint>
#include <expected>

#include "base/math/mat4.hpp"
#include "gpu/gpu.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/passes/shadow/shadow_map.hpp"

namespace florn::renderer {

// The ground pass's 160-byte camera uniform.
struct GroundCameraUniform {
  base::Mat4 inverse_view_projection;
  base::Mat4 view_projection;
  std::array<float, 4> eye{};         // xyz the camera, w the view scale
  std::array<float, 4> line_color{};  // rgb linear, a the base grid unit (1)
};
static_assert(sizeof(GroundCameraUniform) == 160);

class GroundPass {
 public:
  // `line_color` is 8-bit sRGB (the canvas dot colour).
  static std::expected<GroundPass, gpu::GpuError> create(const gpu::Device& device, gpu::TextureFormat format,
                                                         std::uint32_t sample_count,
                                                         std::array<std::uint8_t, 3> line_color,
                                                         const ShadowMap& shadow_map);

  // The view scale every size is measured in: the orbit distance or the
  // eye's height above the floor, whichever is larger (a NaN distance gives
  // the height of the target, where the eye then stands).
  [[nodiscard]] static float view_scale(const camera::Camera3d& camera);

  void prepare(const camera::Camera3d& camera);
  // Clears the depth target to 1 and draws the floor over the colour target.
  void draw(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
            const gpu::TextureView& colour, const gpu::TextureView& depth, const ShadowMap& shadow_map);

  [[nodiscard]] const GroundCameraUniform& uniform() const { return uniform_; }

 private:
  GroundPass() = default;

  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout camera_layout_;
  gpu::Buffer buffer_;
  std::array<float, 3> line_color_{};
  GroundCameraUniform uniform_;
};

}  // namespace florn::renderer
