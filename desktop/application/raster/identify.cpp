/*
 * Recognises an image format by comparing leading bytes with fixed signatures, and holds a file
 * name to the result. identify checks the total size first, then tries PNG, JPEG and WebP in turn.
 * validate_import runs identify before it looks at the name, so a content error wins over a bad
 * extension. Nothing is decoded and no state is kept, so a recognised format does not mean that
 * the rest of the bytes are well formed.
 */
#include "application/raster/identify.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "application/raster/decoded_image.hpp"

namespace florn::application::raster {

using domain::ExportFormat;
using images::DecodeResource;
using images::ImageDecodeError;

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47,
                                                       0x0D, 0x0A, 0x1A, 0x0A};

bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix,
                 std::size_t offset = 0) {
  // Short or empty input is a mismatch, which keeps the comparison below from reading past the
  // end.
  if (bytes.size() < offset + prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), bytes.begin() + offset);
}

bool has_ascii_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  return starts_with(bytes, std::span(data, text.size()), offset);
}

std::optional<ExportFormat> format_of_extension(std::string extension) {
  for (char& c : extension) {
    // Folds only ASCII letters, so the result does not depend on the locale. The parameter is a
    // copy, so the caller's text stays as it was.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "png") return ExportFormat::Png;
  if (extension == "jpg" || extension == "jpeg") return ExportFormat::Jpeg;
  if (extension == "webp") return ExportFormat::Webp;
  return std::nullopt;
}

}  // namespace

std::expected<ExportFormat, ImageDecodeError> identify(std::span<const std::uint8_t> bytes) {
  // Input of exactly the limit passes.
  if (bytes.size() > images::kMaxEncodedBytes) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::EncodedBytes,
                                                   images::kMaxEncodedBytes, bytes.size()));
  }
  if (starts_with(bytes, kPngSignature)) return ExportFormat::Png;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return ExportFormat::Jpeg;
  // Bytes 4 to 7 hold the RIFF size and are not examined. Both tags are needed, because other
  // formats such as WAVE also start with RIFF.
  if (bytes.size() >= 12 && has_ascii_at(bytes, 0, "RIFF") && has_ascii_at(bytes, 8, "WEBP")) {
    return ExportFormat::Webp;
  }
  return std::unexpected(ImageDecodeError::unsupported(
      "unrecognized image signature; expected PNG, JPEG or WebP"));
}

std::expected<void, ImageDecodeError> validate_import(std::span<const std::uint8_t> bytes,
                                                      std::string_view name) {
  const auto identified = identify(bytes);
  if (!identified) return std::unexpected(identified.error());
  const auto bad_extension = [] {
    return ImageDecodeError::unsupported("image extension must be png, jpg, jpeg or webp");
  };
  const std::size_t dot = name.rfind('.');
  // The npos test must come before substr: npos + 1 wraps to 0, and a file named just "png" would
  // then count as having that extension. The second test catches a name that ends in its dot.
  if (dot == std::string_view::npos || dot + 1 == name.size()) {
    return std::unexpected(bad_extension());
  }
  const auto named = format_of_extension(std::string(name.substr(dot + 1)));
  if (!named) return std::unexpected(bad_extension());
  // Formats are compared rather than spellings, so jpg and jpeg both agree with JPEG content.
  if (*named != *identified) {
    return std::unexpected(
        ImageDecodeError::invalid("image extension disagrees with content signature"));
  }
  return {};
}

}  // namespace florn::application::raster
