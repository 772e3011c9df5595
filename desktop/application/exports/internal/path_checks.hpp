#pragma once
// Checks the export path rules share: control characters and the characters
// some file systems refuse.

#include <string_view>

namespace florn::application::exports::internal {

// U+0000 to U+001F and U+007F to U+009F.
bool holds_control_character(std::string_view path);
// Any of < > : " | ? *
bool holds_non_portable_character(std::string_view text);

}  // namespace florn::application::exports::internal
