/*
 * Hashes glyph keys for unordered maps and splits a coordinate into a whole part and a quarter
 * step from 0 to 3.
 */
#include "text/fonts/glyph_key.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace florn::text {

float GlyphKey::size() const { return std::bit_cast<float>(size_bits); }

std::size_t GlyphKeyHash::operator()(const GlyphKey& key) const noexcept {
  // A multiplicative mix; maps keyed per process add their own seed.
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  auto mix = [&h](std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ULL;
  };
  mix((std::uint64_t{key.face.slot} << 32) | key.face.generation);
  mix((std::uint64_t{key.glyph} << 48) | (std::uint64_t{key.weight} << 32) | key.size_bits);
  mix((std::uint64_t{key.x_bin} << 40) | (std::uint64_t{key.y_bin} << 32) | key.flags);
  // A product's low bits depend only on its factors' low bits, so the high bits are folded down.
  return static_cast<std::size_t>(h ^ (h >> 31));
}

// Rounds to the nearest quarter, ties away from zero: 2.9 gives {3, 0}, and -0.3 gives {-1, 3},
// meaning -1 + 0.75.
std::pair<std::int32_t, std::uint8_t> quarter_bin(float p) {
  std::int32_t i = 0;
  // Casting NaN to an integer is undefined; it ends as {0, 0} under either sign.
  if (std::isnan(p)) {
    i = 0;
  } else if (p >= 2147483648.0F) {
    i = std::numeric_limits<std::int32_t>::max();
  } else if (p < -2147483648.0F) {
    i = std::numeric_limits<std::int32_t>::min();
  } else {
    i = static_cast<std::int32_t>(p);
  }
  const float f = std::isnan(p) ? 0.0F : p - static_cast<float>(i);
  if (!std::signbit(p)) {
    if (f < 0.125F) return {i, 0};
    if (f < 0.375F) return {i, 1};
    if (f < 0.625F) return {i, 2};
    if (f < 0.875F) return {i, 3};
    return {i + 1, 0};
  }
  if (f > -0.125F) return {i, 0};
  if (f > -0.375F) return {i - 1, 3};
  if (f > -0.625F) return {i - 1, 2};
  if (f > -0.875F) return {i - 1, 1};
  return {i - 1, 0};
}

}  // namespace florn::text
