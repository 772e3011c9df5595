#pragma once
// The quoted forms of a string: `quoted_debug` wherever a message quotes a
// text, `quoted_path` wherever a storage or application message names a
// file-system path or a path text.

#include <string>
#include <string_view>

namespace florn::base {

// In double quotes; `\"`, `\\`, `\n`, `\r`, `\t`, `\0` escaped; every other
// character that is a grapheme extender or not printable (a control, format,
// surrogate, private-use, unassigned, line or paragraph separator, or a space
// other than U+0020) as `\u{hex}` (lower case, no leading zeros); printable
// non-ASCII kept as is; the single quote is not escaped. Each byte that is not
// part of a well-formed UTF-8 sequence is written as the escape `\u{fffd}`, so
// the result is always valid UTF-8 and a damaged text never reads the same as
// one holding a real U+FFFD (which is printable and kept as is).
std::string quoted_debug(std::string_view text);

// As `quoted_debug`, except that each byte outside well-formed UTF-8 is
// written as `\x` and two upper-case hex digits, so the exact bytes of a
// path can be read back from the message.
std::string quoted_path(std::string_view path);

}  // namespace florn::base
