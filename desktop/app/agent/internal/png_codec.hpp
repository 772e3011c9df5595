#pragma once
// The tool images' PNG reading over libpng: a header or the whole image
// normalised to 8 bits per channel (palette expanded, 16-bit reduced, grey
// kept grey), within a fixed allocation limit. Writing is
// `application::raster::encode_rgba_png`.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace florn::app::agent::internal {

inline constexpr std::uint64_t kPngAllocationLimit = 268435456;

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;       // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  std::vector<std::uint8_t> pixels;  // rows top to bottom; empty for a header
};

// The header only (pixels empty); none for anything libpng refuses.
[[nodiscard]] std::optional<PngImage> read_png_header(std::span<const std::uint8_t> bytes);
// The whole image, de-interlaced; none on any failure or past the limit.
[[nodiscard]] std::optional<PngImage> decode_png(std::span<const std::uint8_t> bytes);
// Widens any of the four layouts to RGBA; none when the buffer is short.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> to_rgba(const PngImage& image);

}  // namespace florn::app::agent::internal
