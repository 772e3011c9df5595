#pragma once
// Captured pixels on their way out: `normalize_straight_rgba` turns GPU
// read-back (premultiplied, possibly BGRA) into straight-alpha RGBA, and
// `bmp` writes four-byte pixels as an uncompressed 24-bit BMP file.

#include <cstdint>
#include <span>
#include <vector>

namespace florn::protocol::capture {

// In place, four bytes a pixel; a trailing partial pixel is left alone.
// Colour is divided by coverage as encoded; alpha 0 gives black and
// alpha 255 is left as it is (apart from the optional red/blue swap).
void normalize_straight_rgba(std::span<std::uint8_t> pixels, bool swap_red_blue);

// The whole file: a 54-byte header, then the rows bottom-up as blue, green,
// red with each row padded to four bytes. `pixels` holds rows top to bottom,
// width × 4 bytes a row, RGBA or (with `bgra`) BGRA; bytes past its end are
// written as 0. Sizes are computed in 64 bits; the header's 32-bit fields
// wrap only for images beyond the capture limits, which never reach here.
std::vector<std::uint8_t> bmp(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              bool bgra);

}  // namespace florn::protocol::capture
