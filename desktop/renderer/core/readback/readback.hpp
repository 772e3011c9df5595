#pragma once
// Offscreen read-back: the texels of a single-sampled colour texture copied
// out through a mapped buffer, rows without their copy padding.

#include <cstdint>
#include <expected>
#include <vector>

#include "gpu/gpu.hpp"

namespace florn::renderer {

// Copies level 0 of `texture` (single-sampled, a colour format) into a
// read-back buffer, submits, waits for the queue and returns the rows top
// to bottom, each width × texel bytes. Errors of the copy or the mapping are
// returned; nothing else is changed.
std::expected<std::vector<std::uint8_t>, gpu::GpuError> read_back_texture(const gpu::Device& device,
                                                                          const gpu::Queue& queue,
                                                                          const gpu::Texture& texture);

}  // namespace florn::renderer
