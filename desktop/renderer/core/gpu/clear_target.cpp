/*
 * Both clears go through one render pass that loads with the clear value, stores it and draws
 * nothing; the colour is unpacked first.
 */
#include "renderer/core/gpu/clear_target.hpp"

#include "renderer/core/gpu/palette.hpp"

namespace florn::renderer {

namespace {

void clear_to(gpu::CommandEncoder& encoder, const gpu::TextureView& colour, gpu::Color value) {
  gpu::RenderPassDescriptor d;
  d.label = "clear";
  d.color_attachments.push_back({colour, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, value});
  encoder.begin_render_pass(d).end();
}

}  // namespace

void clear_target(gpu::CommandEncoder& encoder, const gpu::TextureView& colour, std::uint32_t rgb) {
  // Shift 8 picks the middle byte: 0x332211 gives 0x22, the green. Masking drops bits 24-31, so
  // they never reach a channel.
  const auto channel = [rgb](int shift) {
    return static_cast<double>(colour_unit(static_cast<std::uint8_t>((rgb >> shift) & 0xFF)));
  };
  clear_to(encoder, colour, {channel(0), channel(8), channel(16), 1.0});
}

void clear_transparent(gpu::CommandEncoder& encoder, const gpu::TextureView& colour) {
  clear_to(encoder, colour, {0.0, 0.0, 0.0, 0.0});
}

}  // namespace florn::renderer
