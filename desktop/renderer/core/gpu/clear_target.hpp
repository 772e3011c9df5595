#pragma once
// `clear_target`: one render pass, "clear", that fills a colour target with
// a solid colour given as packed sRGB bytes.

#include <cstdint>

#include "gpu/gpu.hpp"

namespace florn::renderer {

// `rgb` packs red in bits 0-7, green in 8-15 and blue in 16-23; alpha is 1.
void clear_target(gpu::CommandEncoder& encoder, const gpu::TextureView& colour, std::uint32_t rgb);

}  // namespace florn::renderer
