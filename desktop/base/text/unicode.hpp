#pragma once
// Unicode character properties and case mapping for editing code: white
// space and word characters for caret motion, lower-casing for searches.
// Backed by ICU; texts are UTF-8 and stepped by Unicode scalar values.

#include <cstddef>
#include <string>
#include <string_view>

namespace florn::base {

// Unicode White_Space.
[[nodiscard]] bool is_white_space(char32_t c);
// Alphabetic or Numeric in the Unicode sense.
[[nodiscard]] bool is_alphanumeric(char32_t c);

// Full Unicode lower-casing (root locale). Ill-formed input is returned as
// it came.
[[nodiscard]] std::string to_lower(std::string_view text);

// Unicode Uppercase.
[[nodiscard]] bool is_upper_case(char32_t c);
// Full Unicode upper-casing (root locale); one character may become several.
[[nodiscard]] std::string to_upper(std::string_view text);

// `text` without leading and trailing White_Space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

// The scalar value starting at byte `at` and its length in bytes; a byte
// that starts no well-formed sequence counts as one byte (U+FFFD).
struct DecodedChar {
  char32_t value = 0;
  std::size_t length = 0;
};
[[nodiscard]] DecodedChar decode_at(std::string_view text, std::size_t at);
// The start of the character that ends at byte `at` (0 stays 0).
[[nodiscard]] std::size_t previous_char_start(std::string_view text, std::size_t at);
// `at` clamped to the text and moved back to a character boundary.
[[nodiscard]] std::size_t floor_char_boundary(std::string_view text, std::size_t at);
// Number of scalar values.
[[nodiscard]] std::size_t char_count(std::string_view text);

}  // namespace florn::base
