#include "renderer/core/gpu/clear_target.hpp"

#include "renderer/core/gpu/palette.hpp"

namespace florn::renderer {

void clear_target(gpu::CommandEncoder& encoder, const gpu::TextureView& colour, std::uint32_t rgb) {
  const auto channel = [rgb](int shift) {
    return static_cast<double>(colour_unit(static_cast<std::uint8_t>((rgb >> shift) & 0xFF)));
  };
  gpu::RenderPassDescriptor d;
  d.label = "clear";
  d.color_attachments.push_back(
      {colour, std::nullopt, gpu::LoadOp::clear, gpu::StoreOp::store, {channel(0), channel(8), channel(16), 1.0}});
  encoder.begin_render_pass(d).end();
}

}  // namespace florn::renderer
