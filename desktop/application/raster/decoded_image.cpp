/*
 * Holds the raster size rules in one function, decoded_byte_count, which new_rgba8_srgb runs again
 * on the finished buffer, so an image cannot exist with sides that the check before allocation
 * would refuse.
 */
#include "application/raster/decoded_image.hpp"

#include "base/text/format.hpp"

namespace florn::application::images {

std::expected<std::size_t, ImageDecodeError> decoded_byte_count(std::uint32_t width,
                                                                 std::uint32_t height) {
  if (width == 0 || height == 0) {
    return std::unexpected(
        ImageDecodeError::invalid("image width and height must both be nonzero"));
  }
  if (width > kMaxSide) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::Width, kMaxSide, width));
  }
  if (height > kMaxSide) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::Height, kMaxSide, height));
  }
  // Both sides are at most 8192 here, so the product cannot overflow. The count still needs its
  // own limit: 8192 × 4097 gives 33562624 and is refused.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > kMaxPixels) {
    return std::unexpected(ImageDecodeError::limit(DecodeResource::Pixels, kMaxPixels, pixels));
  }
  // At most 33554432 × 4 = 134217728, which fits a 32-bit size_t too.
  return static_cast<std::size_t>(pixels * 4);
}

std::expected<DecodedImage, ImageDecodeError> DecodedImage::new_rgba8_srgb(
    std::uint32_t width, std::uint32_t height, PixelBuffer rgba) {
  const auto expected_length = decoded_byte_count(width, height);
  if (!expected_length) return std::unexpected(expected_length.error());
  // A longer buffer is refused like a shorter one.
  if (rgba.size() != *expected_length) {
    return std::unexpected(ImageDecodeError::invalid(
        fmt::format("RGBA8 buffer length is {} bytes, expected {} for {}x{}", rgba.size(),
                    *expected_length, width, height)));
  }
  return DecodedImage(width, height, std::move(rgba));
}

}  // namespace florn::application::images
