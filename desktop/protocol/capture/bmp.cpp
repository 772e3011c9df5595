/*
 * Prepares captured four-byte pixels for output. The two public functions are independent:
 * normalize_straight_rgba rewrites a buffer in place, while bmp copies colour bytes as they are,
 * drops the fourth byte and never divides by alpha.
 */
#include "protocol/capture/bmp.hpp"

#include <algorithm>
#include <cmath>

namespace florn::protocol::capture {
namespace {

// Captured frames blend encoded colour, so a pixel's encoded channel is its
// premultiplied byte divided by its coverage.
std::uint8_t unpremultiply(std::uint8_t byte, float coverage) {
  // Coverage must not be 0. A byte of 51 at alpha 204 gives 0.2 / 0.8 = 0.25, then 63.75, rounded
  // to 64; a byte above its alpha is held at 255.
  const float v = std::clamp(static_cast<float>(byte) / 255.0f / coverage, 0.0f, 1.0f);
  const float scaled = std::round(v * 255.0f);
  return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

void put_u16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Lowest byte first, as BMP requires: 58 is written as 3A 00 00 00. The vector must already reach
// past the field.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

void normalize_straight_rgba(std::span<std::uint8_t> pixels, bool swap_red_blue) {
  for (std::size_t at = 0; at + 4 <= pixels.size(); at += 4) {
    std::uint8_t* pixel = pixels.data() + at;
    // Alpha stays at index 3 in both orders, so the swap can come first and also reaches opaque
    // pixels.
    if (swap_red_blue) std::swap(pixel[0], pixel[2]);
    const std::uint8_t alpha = pixel[3];
    if (alpha == 0) {
      pixel[0] = pixel[1] = pixel[2] = 0;
      continue;
    }
    if (alpha == 255) continue;
    const float coverage = static_cast<float>(alpha) / 255.0f;
    for (int channel = 0; channel < 3; ++channel) pixel[channel] = unpremultiply(pixel[channel], coverage);
  }
}

std::vector<std::uint8_t> bmp(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              bool bgra) {
  constexpr std::uint64_t kHeader = 54;
  // Rounds the row up to a multiple of four: width 5 needs 15 bytes and gets 16.
  const std::uint64_t stride = (std::uint64_t{width} * 3 + 3) / 4 * 4;
  const std::uint64_t data_size = stride * height;
  std::vector<std::uint8_t> out(kHeader + data_size, 0);
  out[0] = 'B';
  out[1] = 'M';
  put_u32(out, 2, static_cast<std::uint32_t>(kHeader + data_size));
  put_u32(out, 10, static_cast<std::uint32_t>(kHeader));
  put_u32(out, 14, 40);
  put_u32(out, 18, width);
  // A positive height marks the rows as stored bottom-up, matching the loop below.
  put_u32(out, 22, height);
  put_u16(out, 26, 1);
  put_u16(out, 28, 24);
  put_u32(out, 34, static_cast<std::uint32_t>(data_size));
  put_u32(out, 38, 2835);
  put_u32(out, 42, 2835);

  const auto source = [&](std::uint64_t index) -> std::uint8_t {
    return index < pixels.size() ? pixels[index] : 0;
  };
  // Source byte order of blue, green, red within one pixel.
  const std::array<std::uint64_t, 3> order = bgra ? std::array<std::uint64_t, 3>{0, 1, 2}
                                                  : std::array<std::uint64_t, 3>{2, 1, 0};
  std::uint64_t at = kHeader;
  // Testing before decrementing visits height - 1 down to 0 without wrapping the unsigned counter,
  // and does nothing for height 0.
  for (std::uint64_t row = height; row-- > 0;) {
    const std::uint64_t row_start = row * width * 4;
    for (std::uint64_t column = 0; column < width; ++column) {
      const std::uint64_t pixel = row_start + column * 4;
      for (const std::uint64_t offset : order) out[at++] = source(pixel + offset);
    }
    // Steps over the padding, which is already zero.
    at += stride - std::uint64_t{width} * 3;
  }
  return out;
}

}  // namespace florn::protocol::capture
