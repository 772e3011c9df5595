#pragma once
// DecodedImage: a decoded raster in the one pixel form of the system, RGBA8
// sRGB with straight alpha, rows top to bottom. The only constructor checks
// the shared raster limits; decoded_byte_count applies the same checks before
// a pixel buffer is allocated.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "application/raster/image_decode_error.hpp"
#include "application/raster/pixel_buffer.hpp"

namespace florn::application::images {

// The shared raster limits.
inline constexpr std::uint64_t kMaxEncodedBytes = 33554432;
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr std::uint64_t kMaxPixels = 33554432;

class DecodedImage {
 public:
  // Takes the buffer over; refuses a zero side, a side over 8192, more than
  // 33554432 pixels, or a buffer that is not exactly width × height × 4 bytes
  // (the buffer is released on a refusal).
  [[nodiscard]] static std::expected<DecodedImage, ImageDecodeError> new_rgba8_srgb(
      std::uint32_t width, std::uint32_t height, PixelBuffer rgba);

  DecodedImage(DecodedImage&&) noexcept = default;
  DecodedImage& operator=(DecodedImage&&) noexcept = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::span<const std::uint8_t> rgba() const { return rgba_.bytes(); }

 private:
  DecodedImage(std::uint32_t width, std::uint32_t height, PixelBuffer rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}

  std::uint32_t width_;
  std::uint32_t height_;
  PixelBuffer rgba_;
};

// width × height × 4 after the size checks of new_rgba8_srgb, in their
// order: zero side, width, height, pixel count.
[[nodiscard]] std::expected<std::size_t, ImageDecodeError> decoded_byte_count(
    std::uint32_t width, std::uint32_t height);

}  // namespace florn::application::images
