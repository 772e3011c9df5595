#pragma once
// `clear_target`: one render pass, "clear", that fills a colour target with
// a solid colour given as packed sRGB bytes; `clear_transparent` the same
// pass to transparent black.

#include <cstdint>

#include "gpu/gpu.hpp"

namespace florn::renderer {

// `rgb` packs red in bits 0-7, green in 8-15 and blue in 16-23; alpha is 1.
void clear_target(gpu::CommandEncoder& encoder, const gpu::TextureView& colour, std::uint32_t rgb);
void clear_transparent(gpu::CommandEncoder& encoder, const gpu::TextureView& colour);

}  // namespace florn::renderer
