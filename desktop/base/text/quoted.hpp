#pragma once
// The quoted debug form of a string, used wherever a message quotes a text.

#include <string>
#include <string_view>

namespace florn::base {

// In double quotes; `\"`, `\\`, `\n`, `\r`, `\t`, `\0` escaped; every other
// character that is a grapheme extender or not printable as `\u{hex}` (lower
// case, no leading zeros); printable non-ASCII kept as is. Invalid UTF-8 bytes
// are written as U+FFFD.
std::string quoted_debug(std::string_view text);

}  // namespace florn::base
