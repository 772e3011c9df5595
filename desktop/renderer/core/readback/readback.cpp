/*
 * Copies a texture into a mappable buffer on the GPU, waits for that copy, and hands the bytes
 * back as tightly packed rows. Control runs straight through: size the buffer, record and submit
 * the copy, request the mapping, poll until its callback has fired, then strip the padding while
 * the buffer is still mapped.
 */
#include "renderer/core/readback/readback.hpp"

#include <cstring>

#include "base/error/error.hpp"

namespace florn::renderer {

std::expected<std::vector<std::uint8_t>, gpu::GpuError> read_back_texture(const gpu::Device& device,
                                                                          const gpu::Queue& queue,
                                                                          const gpu::Texture& texture) {
  const gpu::Extent3d size = texture.size();
  const std::uint64_t row = std::uint64_t{size.width} * gpu::bytes_per_texel(texture.format());
  if (row == 0) {
    return std::unexpected(gpu::GpuErrorCases::Validation{"only colour textures can be read back"});
  }
  // Texture-to-buffer copies need a row pitch that is a multiple of 256, so a 400-byte row takes
  // 512 bytes in the buffer.
  const std::uint64_t pitch = (row + 255) / 256 * 256;
  FLORN_TRY(gpu::Buffer buffer,
            device.create_buffer({"offscreen readback", pitch * size.height,
                                  gpu::BufferUsage::map_read | gpu::BufferUsage::copy_dst, false}));
  gpu::CommandEncoder encoder = device.create_command_encoder("offscreen readback");
  FLORN_TRY_VOID(encoder.copy_texture_to_buffer(
      {texture, 0, {}, gpu::TextureAspect::all},
      {buffer, {0, static_cast<std::uint32_t>(pitch), size.height}}, {size.width, size.height, 1}));
  queue.submit({encoder.finish()});
  std::optional<gpu::GpuError> failed;
  bool done = false;
  // The callback only records the outcome in these locals; the error is returned after the poll
  // loop.
  buffer.map_async(gpu::MapMode::read, 0, 0, [&](std::expected<void, gpu::GpuError> mapped) {
    done = true;
    if (!mapped) failed = mapped.error();
  });
  // The mapping completes in the poll that sees the copy finished.
  for (int attempt = 0; !done && attempt < 1000; ++attempt) {
    FLORN_TRY_VOID(device.poll(gpu::Maintain::wait()));
  }
  if (!done) return std::unexpected(gpu::GpuErrorCases::MapFailed{"the read-back mapping never completed"});
  if (failed) return std::unexpected(*failed);
  std::vector<std::uint8_t> pixels(row * size.height);
  const std::span<std::byte> mapped = buffer.mapped_range();
  for (std::uint32_t y = 0; y < size.height; ++y) {
    // Source and target advance by different strides, which leaves the padding behind.
    std::memcpy(pixels.data() + y * row, mapped.data() + y * pitch, row);
  }
  buffer.unmap();
  return pixels;
}

}  // namespace florn::renderer
