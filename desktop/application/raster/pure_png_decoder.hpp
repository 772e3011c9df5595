#pragma once
// PurePngDecoder: the PNG path of raster intake, in the editor and in the
// worker. A strict chunk pre-scan of our own refuses malformed framing and
// applies the raster limits from the header alone; only then does libpng
// produce pixels, and its output is checked before it becomes an image.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::png_decode {

class PurePngDecoder {
 public:
  // Any PNG colour type and depth comes out as RGBA8; no colour management
  // (gamma, chromaticities, ICC profiles) is applied.
  [[nodiscard]] std::expected<images::DecodedImage, images::ImageDecodeError> decode(
      std::span<const std::uint8_t> bytes) const;
};

// The decoded byte count the header chunk announces, after the chunk
// pre-scan that decode begins with; nothing is decoded.
[[nodiscard]] std::expected<std::size_t, images::ImageDecodeError> prescanned_byte_count(
    std::span<const std::uint8_t> bytes);

// A failure described by the PNG library, as an Invalid refusal whose reason
// is exactly that description.
images::ImageDecodeError png_decoding_invalid(std::string description);

}  // namespace florn::application::png_decode
