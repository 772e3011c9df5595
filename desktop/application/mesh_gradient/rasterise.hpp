#pragma once
// Mesh-gradient rasterisation: renders a mesh-gradient paint into an RGBA8
// sRGB image for exporters that cannot express the paint (PDF pages, HTML
// styles). Positions and colours are both bicubic Catmull-Rom surfaces over
// the point grid; each pixel inverts the position warp by Newton's method and
// samples the colours there. Start at `rasterise`.

#include <array>
#include <cstdint>
#include <expected>
#include <span>

#include "application/exports/export_error.hpp"
#include "application/raster/decoded_image.hpp"
#include "domain/paint/paint.hpp"

namespace florn::application::mesh_gradient {

// The longest edge `rasterise` accepts.
inline constexpr std::uint32_t kMaxEdge = 8192;

using Sample = std::array<float, 4>;

// The Catmull-Rom surface through a `columns` × `rows` grid (row-major) at
// (u, v), each clamped to 0..=1; indices past the border repeat the border.
// The grid must hold at least 2 columns and 2 rows.
[[nodiscard]] Sample sample_catmull_rom(std::uint32_t columns, std::uint32_t rows,
                                        std::span<const Sample> grid, float u, float v);

// `paint` as a `width` × `height` image. Refuses an edge outside 1..=8192
// (InvalidDimensions), a paint that is not a mesh gradient ("expected a mesh
// paint") or one failing `Paint::is_valid` ("invalid mesh paint"); an image
// past the shared pixel limit is refused with the raster limit's text.
[[nodiscard]] std::expected<images::DecodedImage, exports::ExportError> rasterise(
    const domain::Paint& paint, std::uint32_t width, std::uint32_t height);

}  // namespace florn::application::mesh_gradient
