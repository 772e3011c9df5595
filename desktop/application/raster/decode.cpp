#include "application/raster/decode.hpp"

#include <utility>

#include "application/raster/identify.hpp"
#include "application/raster/internal/jpeg_decode.hpp"
#include "application/raster/internal/webp_decode.hpp"
#include "application/raster/pure_png_decoder.hpp"

namespace florn::application::raster {

std::expected<images::DecodedImage, images::ImageDecodeError> decode(
    std::span<const std::uint8_t> bytes) {
  const auto format = identify(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case domain::ExportFormat::Png: return png_decode::PurePngDecoder{}.decode(bytes);
    case domain::ExportFormat::Jpeg: return internal::decode_jpeg(bytes);
    case domain::ExportFormat::Webp: return internal::decode_webp(bytes);
    case domain::ExportFormat::Pdf: break;  // identify never yields it
  }
  std::unreachable();
}

}  // namespace florn::application::raster
