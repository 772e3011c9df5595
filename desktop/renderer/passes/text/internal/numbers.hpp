#pragma once
// Number conversions the text pass's rules share: saturating float to u32,
// rounding with halves away from zero, and division by a power of two
// rounded up.

#include <cmath>
#include <cstdint>
#include <limits>

namespace florn::renderer::text::internal {

// Negative and NaN to 0, saturating above.
inline std::uint32_t saturating_u32(float v) {
  if (!(v > 0.0F)) return 0;
  if (v >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// v plus 0.49999997 with v's sign, truncated toward zero.
inline float round_half_away(float v) { return std::trunc(v + std::copysign(0.49999997F, v)); }

// ceil(v / 2^shift).
inline std::uint64_t ceil_shift(std::uint64_t v, std::uint32_t shift) {
  const std::uint64_t unit = std::uint64_t{1} << shift;
  return (v + unit - 1) >> shift;
}

}  // namespace florn::renderer::text::internal
