/*
 * Draws the floor in two steps per frame: one derives the camera uniform on the CPU, the other
 * uploads it and records a render pass. The uniform lives in the object between the two, so
 * drawing without preparing first reuses the previous camera. The pass keeps the colour target's
 * content but starts the depth buffer afresh, so whatever must be hidden by the floor has to be
 * drawn later and load that depth.
 */
#include "renderer/passes/ground/ground_pass.hpp"

#include <cmath>

#include "base/error/error.hpp"
#include "base/math/srgb.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "shaders/pass_shaders.hpp"

namespace florn::renderer {

std::expected<GroundPass, gpu::GpuError> GroundPass::create(const gpu::Device& device, gpu::TextureFormat format,
                                                            std::uint32_t sample_count,
                                                            std::array<std::uint8_t, 3> line_color,
                                                            const ShadowMap& shadow_map) {
  GroundPass pass;
  // The uniform holds linear colour, so the 8-bit value is scaled to 0..1 and decoded here once:
  // 255 gives 1.0.
  for (std::size_t i = 0; i < 3; ++i) pass.line_color_[i] = base::decode_srgb(static_cast<float>(line_color[i]) / 255.0F);
  pass.uniform_.line_color = {pass.line_color_[0], pass.line_color_[1], pass.line_color_[2], 1.0F};
  FLORN_TRY(gpu::ShaderModule vertex,
            device.create_shader_module({"ground", &gpu::shaders::pass_shaders, "ground.vert"}));
  FLORN_TRY(gpu::ShaderModule fragment,
            device.create_shader_module({"ground", &gpu::shaders::pass_shaders, "ground.frag"}));
  FLORN_TRY(pass.camera_layout_,
            device.create_bind_group_layout(
                {"ground camera",
                 {{0, gpu::ShaderStage::vertex | gpu::ShaderStage::fragment, gpu::BindingType::uniform_buffer}}}));
  FLORN_TRY(pass.buffer_, device.create_buffer({"ground camera", sizeof(GroundCameraUniform),
                                                gpu::BufferUsage::uniform | gpu::BufferUsage::copy_dst}));
  // The order fixes the group indices: the camera is group 0 and the shadow map group 1, as `draw`
  // binds them.
  FLORN_TRY(gpu::PipelineLayout layout,
            device.create_pipeline_layout({"ground", {pass.camera_layout_, shadow_map.receive_layout()}}));
  gpu::RenderPipelineDescriptor d;
  d.label = "ground";
  d.layout = layout;
  d.vertex = {vertex, "main", {}};
  // With culling off the triangle's winding does not matter.
  d.primitive = {gpu::PrimitiveTopology::triangle_list, gpu::FrontFace::ccw, gpu::CullMode::none};
  gpu::DepthStencilState depth;
  depth.format = gpu::TextureFormat::depth32float;
  depth.depth_write_enabled = true;
  // Depth is cleared to 1, and less_equal still lets a fragment at exactly 1 pass.
  depth.depth_compare = gpu::CompareFunction::less_equal;
  d.depth_stencil = depth;
  d.multisample.count = sample_count;
  d.fragment = gpu::FragmentState{fragment, "main", {{format, gpu::BlendState::alpha_blending(), gpu::ColorWrite::all}}};
  FLORN_TRY(pass.pipeline_, device.create_render_pipeline(d));
  return pass;
}

float GroundPass::view_scale(const camera::Camera3d& camera) {
  // A NaN distance leaves the eye undefined too; the eye then stands on its
  // target, whose height still gives the floor a usable scale.
  if (std::isnan(camera.distance)) return std::abs(camera.target.y);
  // The NaN check has to come first, because std::max returns its first argument when a comparison
  // with NaN is false. With distance 2, looking straight down at a target 3 high, the eye is at 5
  // and the scale is 5.
  return std::max(camera.distance, std::abs(camera.eye().y));
}

void GroundPass::prepare(const camera::Camera3d& camera) {
  const base::Vec3 eye = camera.eye();
  uniform_.view_projection = camera.view_projection();
  // Inverts the very matrix stored above, so that both directions of the projection describe the
  // same view.
  uniform_.inverse_view_projection = pick::inverse(uniform_.view_projection);
  uniform_.eye = {eye.x, eye.y, eye.z, view_scale(camera)};
  uniform_.line_color = {line_color_[0], line_color_[1], line_color_[2], 1.0F};
}

void GroundPass::draw(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                      const gpu::TextureView& colour, const gpu::TextureView& depth, const ShadowMap& shadow_map) {
  // An early return here or below comes before the pass begins, so the depth target is then left
  // uncleared.
  if (auto written = queue.write_buffer(buffer_, 0, std::as_bytes(std::span(&uniform_, 1))); !written) {
    return device.report_error(written.error());
  }
  auto group = device.create_bind_group({"ground camera", camera_layout_, {{0, gpu::BufferBinding{buffer_}}}});
  if (!group) return device.report_error(group.error());
  gpu::RenderPassColorAttachment target;
  target.view = colour;
  target.load_op = gpu::LoadOp::load;
  gpu::RenderPassDepthStencilAttachment depth_target;
  depth_target.view = depth;
  depth_target.depth_load_op = gpu::LoadOp::clear;
  depth_target.depth_clear_value = 1.0F;
  gpu::RenderPass pass = encoder.begin_render_pass({"ground", {target}, depth_target});
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, *group);
  pass.set_bind_group(1, shadow_map.receive_group());
  // The pipeline declares no vertex buffers; the three corners come from the vertex shader alone.
  pass.draw(3);
  pass.end();
}

}  // namespace florn::renderer
