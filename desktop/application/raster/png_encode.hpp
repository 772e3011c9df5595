#pragma once
// An image's 8-bit RGBA pixels as a PNG file (not interlaced, libpng's
// default compression): the HTML page's mesh-gradient files and the agent's
// tool images are written with it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace florn::application::raster {

// `rgba` holds the rows top to bottom; none when it is shorter than
// `width` × `height` pixels or libpng fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba,
                                                                       std::uint32_t width, std::uint32_t height);

}  // namespace florn::application::raster
