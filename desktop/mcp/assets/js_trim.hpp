#pragma once
// `js_trim`: a library name without its leading and trailing white space,
// white space being exactly the set a script engine's string trim removes
// (tab to carriage return, space, no-break space, the Unicode space
// separators, line and paragraph separators, and the byte order mark; not
// U+0085, U+180E or U+200B). Also the UTF-16 length that library names are
// measured in.

#include <cstddef>
#include <string_view>

namespace florn::mcp::assets {

// A view into `text`; empty when `text` is all white space.
std::string_view js_trim(std::string_view text);

// Code units of `text` in UTF-16: a character beyond U+FFFF counts two.
std::size_t utf16_length(std::string_view text);

}  // namespace florn::mcp::assets
