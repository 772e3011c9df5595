#pragma once
// The two cheap checks that run before any decoding: identify tells PNG,
// JPEG and WebP apart from their first bytes and refuses oversized input;
// validate_import also requires a file name's extension to agree.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "application/raster/image_decode_error.hpp"
#include "domain/scene/export_settings.hpp"

namespace florn::application::raster {

// Png, Jpeg or Webp (never Pdf). Reads at most the first 12 bytes.
[[nodiscard]] std::expected<domain::ExportFormat, images::ImageDecodeError> identify(
    std::span<const std::uint8_t> bytes);

// identify, then the extension of `name` (after its last "."; ASCII case
// ignored) must be png, jpg, jpeg or webp and name the identified format.
[[nodiscard]] std::expected<void, images::ImageDecodeError> validate_import(
    std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace florn::application::raster
