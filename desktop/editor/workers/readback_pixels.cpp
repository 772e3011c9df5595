/*
 * Turns a mapped GPU readback into a packed image, or its failure into text. `export_image`
 * consumes the readback: `tight_rows` packs the rows, the padded copy is released, the pixels are
 * normalized in place, and only then are dimensions and length checked. A short readback is not
 * reported while copying; it shows up as a wrong length at the end.
 */
#include "editor/workers/readback_pixels.hpp"

#include <cstring>
#include <utility>

#include "application/exports/export_error.hpp"
#include "protocol/capture/bmp.hpp"

namespace florn::renderer::window {

std::string readback_message(const ReadbackError& error) {
  return std::visit(
      [](const auto& cause) -> std::string {
        using Cause = std::decay_t<decltype(cause)>;
        if constexpr (std::is_same_v<Cause, ReadbackErrorCases::TimedOut>) {
          return "the GPU capture deadline elapsed";
        } else if constexpr (std::is_same_v<Cause, ReadbackErrorCases::WrongSubmission>) {
          return "the GPU capture wait failed: " + cause.message();
        } else if constexpr (std::is_same_v<Cause, ReadbackErrorCases::MapFailed>) {
          return "the GPU capture buffer could not be mapped: " + cause.detail;
        } else {
          // Makes a new error case fail to compile until it is given its own text.
          static_assert(std::is_same_v<Cause, ReadbackErrorCases::NotCompleted>);
          return "the GPU capture callback did not complete";
        }
      },
      error.variant());
}

std::string prefixed_readback_message(const ReadbackError& error) {
  if (error.is<ReadbackErrorCases::TimedOut>()) return readback_message(error);
  return "the GPU capture failed: " + readback_message(error);
}

application::images::PixelBuffer tight_rows(const ReadbackImage& readback) {
  // Widened before multiplying, since width × 4 could wrap in 32 bits.
  const std::uint64_t row_bytes = std::uint64_t{readback.width} * 4;
  const std::uint64_t available = readback.bytes.size();
  // Rows of zero bytes would always fit, so the loop below would count all of them for nothing.
  if (row_bytes == 0) return {};
  // The last row needs its pixels but not its padding. With width 3, height 2 and stride 256, the
  // second row ends at 256 + 12 = 268: 268 bytes give two rows, 267 give one.
  std::uint64_t rows = 0;
  while (rows < readback.height && rows * readback.bytes_per_row + row_bytes <= available) ++rows;
  // May start uninitialized because the copy loop fills every byte.
  auto pixels = application::images::PixelBuffer::uninitialized(static_cast<std::size_t>(rows * row_bytes));
  for (std::uint64_t row = 0; row < rows; ++row) {
    std::memcpy(pixels.data() + row * row_bytes, readback.bytes.data() + row * readback.bytes_per_row,
                static_cast<std::size_t>(row_bytes));
  }
  return pixels;
}

std::expected<application::images::DecodedImage, std::string> export_image(ReadbackImage readback) {
  using application::exports::ExportError;
  auto pixels = tight_rows(readback);
  // Read out now, because the reset below clears these fields.
  const bool swap = readback.swap_red_blue;
  const std::uint32_t width = readback.width;
  const std::uint32_t height = readback.height;
  readback = {};  // the mapped copy goes before the image is checked
  protocol::capture::normalize_straight_rgba(pixels.bytes(), swap);
  if (width == 0 || height == 0 || width > export_max_edge || height > export_max_edge) {
    return std::unexpected(ExportError{ExportError::InvalidDimensions{width, height, export_max_edge}}.message());
  }
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  // The largest image past the edge check, 8192 × 8192 × 4 = 268435456 bytes, equals the limit and
  // is accepted.
  if (expected > export_max_rgba_bytes) {
    return std::unexpected(ExportError{ExportError::TooLarge{width, height, export_max_rgba_bytes}}.message());
  }
  if (pixels.size() != expected) {
    return std::unexpected(ExportError{ExportError::ByteLength{pixels.size(), expected}}.message());
  }
  auto image = application::images::DecodedImage::new_rgba8_srgb(width, height, std::move(pixels));
  if (!image) return std::unexpected(image.error().message());
  return std::move(*image);
}

}  // namespace florn::renderer::window
