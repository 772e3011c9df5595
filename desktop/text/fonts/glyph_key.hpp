#pragma once
// `FontFaceId` (a face's slot and generation in a font database) and
// `GlyphKey`, the identity under which a glyph image is outlined, rasterised
// and cached, with the quarter-pixel bin rule that positions it.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace florn::text {

struct FontFaceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;

  friend auto operator<=>(const FontFaceId&, const FontFaceId&) = default;
};

struct GlyphKey {
  // Flag bits.
  static constexpr std::uint32_t fake_italic = 1;
  static constexpr std::uint32_t no_hinting = 2;
  static constexpr std::uint32_t pixel_font = 4;

  FontFaceId face;
  std::uint16_t glyph = 0;
  std::uint32_t size_bits = 0;  // bit pattern of the f32 pixel size
  std::uint16_t weight = 400;   // 100 … 900
  std::uint8_t x_bin = 0;       // quarter pixels, 0 … 3
  std::uint8_t y_bin = 0;
  std::uint32_t flags = 0;

  [[nodiscard]] float size() const;
  friend auto operator<=>(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& key) const noexcept;
};

// The whole pixel and quarter bin (0 … 3) of a coordinate: the bin counts
// quarters to the right of the pixel. NaN gives (0, 0); values beyond the
// i32 range saturate.
[[nodiscard]] std::pair<std::int32_t, std::uint8_t> quarter_bin(float p);

}  // namespace florn::text
