/*
 * Decides whether a styled run and a set of paragraph settings keep within the limits their types
 * declare. Both checks only read their object and share one range test for numbers.
 */
#include "domain/scene/text.hpp"

#include <cmath>

#include "base/text/utf8.hpp"
#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain {

namespace {

// Negative zero passes, because -0.0 compares equal to 0.
bool in_range(float value, float high) {
  return std::isfinite(value) && value >= 0.0F && value <= high;
}

}  // namespace

bool TextSpan::is_valid() const {
  if (!in_range(style.size, max_size)) return false;
  // The finite test is needed: a NaN compares false with the limit and would pass the second test
  // alone.
  if (!std::isfinite(style.letter_spacing) || std::abs(style.letter_spacing) > max_letter_spacing) {
    return false;
  }
  // A byte count at or below the limit needs no decoding.
  if (style.family.size() > max_family_chars &&
      internal::scalar_count(style.family) > max_family_chars) {
    return false;
  }
  if (!style.color.channels_in_unit_range()) return false;
  if (!base::is_valid_utf8(style.family) || !base::is_valid_utf8(text)) return false;
  // 300000 bytes of a three-byte character exceed the limit as bytes but count as 100000
  // characters, so they pass.
  return text.size() <= max_text_chars || internal::scalar_count(text) <= max_text_chars;
}

bool TextBlock::is_valid() const {
  const bool line_height_ok = std::visit(
      [](const auto& height) {
        using K = std::decay_t<decltype(height)>;
        if constexpr (std::is_same_v<K, LineHeight::Multiple>) {
          return in_range(height.factor, max_line_height_factor);
        } else if constexpr (std::is_same_v<K, LineHeight::Absolute>) {
          return in_range(height.value, max_spacing);
        } else {
          // A further alternative in `Kind` stops the build here until it gets a rule of its own.
          static_assert(std::is_same_v<K, LineHeight::Auto>);
          return true;
        }
      },
      line_height.kind);
  return line_height_ok && in_range(paragraph_spacing, max_spacing);
}

}  // namespace florn::domain
