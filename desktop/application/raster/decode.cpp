/*
 * Identifies the format from the bytes, then passes them to the matching decoder or, for a size
 * announcement, to the matching prescan. Bytes that cannot be identified reach neither.
 */
#include "application/raster/decode.hpp"

#include <utility>

#include "application/raster/identify.hpp"
#include "application/raster/internal/jpeg_decode.hpp"
#include "application/raster/internal/webp_decode.hpp"
#include "application/raster/pure_png_decoder.hpp"

namespace florn::application::raster {

std::uint8_t* PixelProgress::row_at(std::uint32_t) { return nullptr; }

// Only the JPEG decoder receives `progress`; PNG and WebP decode without reporting to it. An
// identification error is returned as it is.
std::expected<images::DecodedImage, images::ImageDecodeError> decode(
    std::span<const std::uint8_t> bytes, PixelProgress* progress) {
  const auto format = identify(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case domain::ExportFormat::Png: return png_decode::PurePngDecoder{}.decode(bytes);
    case domain::ExportFormat::Jpeg: return internal::decode_jpeg(bytes, progress);
    case domain::ExportFormat::Webp: return internal::decode_webp(bytes);
    case domain::ExportFormat::Pdf: break;  // identify never yields it
  }
  // Reaching this is undefined behaviour, so a format newly returned by `identify` needs its own
  // case in both switches.
  std::unreachable();
}

void remember_processor_features() { internal::remember_webp_processor_features(); }

// An unknown format and a failed prescan both give none; the error itself is dropped.
std::optional<std::size_t> announced_byte_count(std::span<const std::uint8_t> bytes) {
  const auto format = identify(bytes);
  if (!format) return std::nullopt;
  const auto count = [&]() -> std::expected<std::size_t, images::ImageDecodeError> {
    switch (*format) {
      case domain::ExportFormat::Png: return png_decode::prescanned_byte_count(bytes);
      case domain::ExportFormat::Jpeg: return internal::jpeg_prescanned_byte_count(bytes);
      case domain::ExportFormat::Webp: return internal::webp_prescanned_byte_count(bytes);
      case domain::ExportFormat::Pdf: break;  // identify never yields it
    }
    std::unreachable();
  }();
  if (!count) return std::nullopt;
  return *count;
}

}  // namespace florn::application::raster
