#pragma once
// WebP half of raster::decode: the RIFF chunk pre-scan (framing, animation,
// frame header sizes) and libwebp decoding into one RGBA buffer.

#include <cstdint>
#include <expected>
#include <span>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster::internal {

// `bytes` holds at least 12 bytes, "RIFF" at 0 and "WEBP" at 8, here and
// below.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode_webp(
    std::span<const std::uint8_t> bytes);

// The decoded byte count of the canvas (an extended file's) or else of the
// frame, after the chunk pre-scan that decode_webp begins with; nothing is
// decoded.
[[nodiscard]] std::expected<std::size_t, images::ImageDecodeError> webp_prescanned_byte_count(
    std::span<const std::uint8_t> bytes);

// Has libwebp ask the processor about each of its features once and keep
// the answer, instead of once for every kernel table it sets up. Only for a
// process's only thread, before any WebP is decoded or encoded.
void remember_webp_processor_features();

}  // namespace florn::application::raster::internal
