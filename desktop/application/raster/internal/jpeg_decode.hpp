#pragma once
// JPEG half of raster::decode: the marker pre-scan and libjpeg-turbo decoding
// with its limits (8192 a side, 64 scans, RGBA output).

#include <cstdint>
#include <expected>
#include <span>

#include "application/raster/decode.hpp"
#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster::internal {

// `bytes` begins with 0xFF 0xD8 here and below. `progress` (may be null)
// hears of the rows as they come out.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode_jpeg(
    std::span<const std::uint8_t> bytes, PixelProgress* progress = nullptr);

// The decoded byte count the frame header announces, after the marker
// pre-scan that decode_jpeg begins with; nothing is decoded.
[[nodiscard]] std::expected<std::size_t, images::ImageDecodeError> jpeg_prescanned_byte_count(
    std::span<const std::uint8_t> bytes);

}  // namespace florn::application::raster::internal
