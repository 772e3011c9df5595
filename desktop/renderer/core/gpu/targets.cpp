/*
 * Builds the colour, depth and clip stencil textures for one surface configuration and can clear
 * two of them ahead of their first use. The textures all take their size and sample count from
 * `window_sized`, so they agree as attachments of one pass must. `create` stops at the first
 * failure and returns it, while `clear_now` has no result and reports failures to the device.
 * Textures keep the size they were made with, so a new window size needs a new set.
 */
#include "renderer/core/gpu/targets.hpp"

#include <algorithm>

#include "base/error/error.hpp"

namespace florn::renderer {

namespace {

gpu::TextureDescriptor window_sized(std::string label, const gpu::SurfaceConfiguration& configuration,
                                    gpu::TextureFormat format) {
  gpu::TextureDescriptor d;
  d.label = std::move(label);
  // A side of zero is raised to one: 0 x 600 gives a 1 x 600 texture.
  d.size = {std::max(configuration.width, 1u), std::max(configuration.height, 1u), 1};
  d.sample_count = kSampleCount;
  d.format = format;
  d.usage = gpu::TextureUsage::render_attachment;
  return d;
}

}  // namespace

std::expected<gpu::Texture, gpu::GpuError> msaa_colour_target(const gpu::Device& device,
                                                             const gpu::SurfaceConfiguration& configuration) {
  gpu::TextureDescriptor d = window_sized("msaa colour", configuration, gpu::without_srgb(configuration.format));
  // The frame's final resolve reads the samples in a shader.
  d.usage |= gpu::TextureUsage::texture_binding;
  return device.create_texture(d);
}

std::expected<WindowTargets, gpu::GpuError> WindowTargets::create(const gpu::Device& device,
                                                                  const gpu::SurfaceConfiguration& configuration) {
  WindowTargets targets;
  FLORN_TRY(targets.msaa_colour, msaa_colour_target(device, configuration));
  FLORN_TRY(targets.depth,
            device.create_texture(window_sized("depth", configuration, gpu::TextureFormat::depth32float)));
  FLORN_TRY(targets.clip_stencil,
            device.create_texture(window_sized("surface clip stencil", configuration, gpu::TextureFormat::stencil8)));
  return targets;
}

void WindowTargets::clear_now(const gpu::Device& device, const gpu::Queue& queue) const {
  renderer::clear_now(device, queue, "clear new window targets", msaa_colour, &clip_stencil);
}

void clear_now(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
               const gpu::Texture& colour, const gpu::Texture* stencil) {
  auto colour_view = colour.create_view();
  if (!colour_view) {
    // Without a view nothing is submitted, and the texture keeps whatever it held.
    device.report_error(colour_view.error());
    return;
  }
  gpu::RenderPassDescriptor d;
  d.label = label;
  d.color_attachments.push_back({*colour_view, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, gpu::Color{}});
  if (stencil != nullptr) {
    auto stencil_view = stencil->create_view();
    if (!stencil_view) {
      device.report_error(stencil_view.error());
      return;
    }
    gpu::RenderPassDepthStencilAttachment samples{*stencil_view};
    // The window's clip stencil is `stencil8`, which has no depth plane to clear.
    samples.depth_load_op = gpu::LoadOp::load;
    d.depth_stencil_attachment = samples;
  }
  gpu::CommandEncoder encoder = device.create_command_encoder(label);
  // The pass holds no draws: its load and store operations alone write the zeros.
  encoder.begin_render_pass(d).end();
  (void)queue.submit({encoder.finish()});
}

}  // namespace florn::renderer
