#pragma once
// Fills a glyph outline into an 8-bit coverage mask with FreeType's
// anti-aliased renderer (non-zero winding): one tile of the glyph's pixel
// box, scaled to the mask's size, with a one-texel zero border around it.

#include <cstdint>
#include <span>
#include <vector>

#include "renderer/passes/text/shaper.hpp"

struct FT_LibraryRec_;

namespace florn::renderer::text {

struct TileMapping {
  float origin_x = 0.0F;  // glyph x of the tile's left edge (subpixel offset applied)
  float origin_y = 0.0F;  // glyph y (up) of the tile's top edge
  float scale_x = 1.0F;   // mask texels per pixel
  float scale_y = 1.0F;
  std::uint32_t mask_width = 0;
  std::uint32_t mask_height = 0;
};

// (mask_width + 2) × (mask_height + 2) bytes, rows from the top; the border
// stays zero.
[[nodiscard]] std::vector<std::uint8_t> rasterize_tile(FT_LibraryRec_* library,
                                                       std::span<const OutlineCommand> outline,
                                                       const TileMapping& mapping);

}  // namespace florn::renderer::text
