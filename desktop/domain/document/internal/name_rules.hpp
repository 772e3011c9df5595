#pragma once
// Character rules shared by the names a document keeps (library names and
// paths, theme and theme style names): blankness under Unicode White_Space
// and control characters. Texts are UTF-8; see scene/internal/scalar_text.hpp
// for how malformed bytes count.

#include <string_view>

namespace florn::domain::internal {

// True for the Unicode White_Space characters.
[[nodiscard]] bool is_white_space(char32_t c);

// True when nothing is left after removing White_Space from both ends (the
// empty text included).
[[nodiscard]] bool is_blank(std::string_view text);

// True when the text holds U+0000..=U+001F or U+007F..=U+009F.
[[nodiscard]] bool has_control_character(std::string_view text);

}  // namespace florn::domain::internal
