#pragma once
// `is_valid_utf8`: the one check every entry point of outside text uses
// before the text reaches the model, so whatever is stored can always be
// written out and read back.

#include <cstddef>
#include <string_view>

namespace florn::base {

// True for well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no truncated sequence. The empty text is valid.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// True when the text holds a control character: U+0000 to U+001F, U+007F, or
// U+0080 to U+009F (as their two UTF-8 bytes).
[[nodiscard]] bool holds_control_character(std::string_view text);

// The number of Unicode scalar values of valid UTF-8 text (bytes that do not
// continue a sequence); character limits count these.
[[nodiscard]] std::size_t count_chars(std::string_view text);

}  // namespace florn::base
