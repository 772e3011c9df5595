#pragma once
// raster::decode: encoded PNG, JPEG or WebP bytes to a DecodedImage. The
// format comes from the bytes alone. Each format is pre-scanned by our own
// code (framing and the size limits from headers) before a codec library
// produces pixels, so no oversized buffer is ever allocated.

#include <cstdint>
#include <expected>
#include <span>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster {

// Keeps no state; safe on any number of threads at once.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode(
    std::span<const std::uint8_t> bytes);

}  // namespace florn::application::raster
