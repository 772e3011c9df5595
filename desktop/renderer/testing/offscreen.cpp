/*
 * Creates the textures and views a renderer test draws into, and compares pixels read back from
 * them. A GPU error while creating them becomes an exception, so a test never goes on with a
 * half-built target.
 */
#include "renderer/testing/offscreen.hpp"

#include <cstdlib>
#include <stdexcept>

namespace florn::renderer::testing {

namespace {

template <typename T>
T must(std::expected<T, gpu::GpuError> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

}  // namespace

// Colour and stencil share size and sample count because attachments of one render pass must agree
// on both. The resolve texture has the colour's format, as a resolve requires.
OffscreenTarget OffscreenTarget::create(const gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                        gpu::TextureFormat format) {
  OffscreenTarget t;
  t.colour = must(device.create_texture(
      {"test colour", {width, height, 1}, 1, 4, format, gpu::TextureUsage::render_attachment, {}}));
  t.resolve = must(device.create_texture({"test resolve", {width, height, 1}, 1, 1, format,
                                          gpu::TextureUsage::render_attachment | gpu::TextureUsage::copy_src |
                                              gpu::TextureUsage::texture_binding,
                                          {}}));
  t.stencil = must(device.create_texture({"test clip stencil", {width, height, 1}, 1, 4,
                                          gpu::TextureFormat::stencil8, gpu::TextureUsage::render_attachment, {}}));
  t.colour_view = must(t.colour.create_view());
  t.resolve_view = must(t.resolve.create_view());
  t.stencil_view = must(t.stencil.create_view());
  return t;
}

// Four bytes per pixel: with width 96, pixel (2, 1) starts at (96 + 2) * 4 = 392. An offset past
// the data gives -1 in each channel, a value no byte can have. `x` is not checked against `width`,
// so a larger one reads from a later row.
Rgba pixel_at(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  if (at + 3 >= pixels.size()) return {-1, -1, -1, -1};
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

}  // namespace florn::renderer::testing
