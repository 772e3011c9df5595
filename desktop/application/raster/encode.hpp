#pragma once
// raster::encode: the pixels of a rendered export as a JPEG (baseline JFIF,
// quality 90, no chroma subsampling, flattened onto white) or a lossless
// WebP (VP8L with alpha, in a plain RIFF container). PNG and PDF have
// encoders of their own and are refused here.

#include <cstdint>
#include <expected>
#include <vector>

#include "application/exports/export_error.hpp"
#include "application/raster/decoded_image.hpp"
#include "domain/scene/export_settings.hpp"

namespace florn::application::raster {

// The complete encoded file; every refusal is ExportError::Encode.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, exports::ExportError> encode(
    const images::DecodedImage& image, domain::ExportFormat format);

}  // namespace florn::application::raster
