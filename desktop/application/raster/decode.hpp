#pragma once
// raster::decode: encoded PNG, JPEG or WebP bytes to a DecodedImage. The
// format comes from the bytes alone. Each format is pre-scanned by our own
// code (framing and the size limits from headers) before a codec library
// produces pixels, so no oversized buffer is ever allocated.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::raster {

// Keeps no state; safe on any number of threads at once.
[[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode(
    std::span<const std::uint8_t> bytes);

// The decoded byte count (width × height × 4) that the header of `bytes`
// announces, as the format's pre-scan reads it; nothing is decoded, no
// codec library is called. No value when the bytes are not PNG, JPEG or
// WebP or their pre-scan refuses them. A forecast only: decoding may still
// refuse the image.
[[nodiscard]] std::optional<std::size_t> announced_byte_count(std::span<const std::uint8_t> bytes);

}  // namespace florn::application::raster
