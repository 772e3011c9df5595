#pragma once
// WebP half of raster::decode: the RIFF chunk pre-scan (framing, animation,
// frame header sizes) and libwebp decoding into one RGBA buffer.

#include <cstdint>
#include <expected>
#include <span>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster::internal {

// `bytes` holds at least 12 bytes, "RIFF" at 0 and "WEBP" at 8.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode_webp(
    std::span<const std::uint8_t> bytes);

}  // namespace florn::application::raster::internal
