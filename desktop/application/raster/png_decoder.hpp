#pragma once
// PngDecoder: the port through which the editor decodes raster images it
// imports or loads for display (PNG, JPEG or WebP, despite the name). The
// editor's implementation decodes in a separate worker process.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "application/raster/decoded_image.hpp"
#include "application/raster/image_decode_error.hpp"

namespace florn::application::images {

class PngDecoder {
 public:
  virtual ~PngDecoder() = default;

  // The implementation's type name and its fields, for logs.
  [[nodiscard]] virtual std::string debug_description() const = 0;

  // Decodes stored bytes; the format comes from the bytes.
  [[nodiscard]] virtual std::expected<DecodedImage, ImageDecodeError> decode(
      std::span<const std::uint8_t> bytes) const = 0;
  // Decodes an imported file: raster::validate_import with the name the
  // person gave the file runs first and refuses as it does.
  [[nodiscard]] virtual std::expected<DecodedImage, ImageDecodeError> decode_named(
      std::span<const std::uint8_t> bytes, std::string_view name) const = 0;
};

}  // namespace florn::application::images
