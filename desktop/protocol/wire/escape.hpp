#pragma once
// The two escaping layers of a control line. Field escaping hides US, RS and
// GS inside one field; line escaping hides LF and CR in the whole line. Both
// double the backslash, so a backslash in a field travels as four. All four
// functions are total: any text escapes, any text unescapes, and unescaping
// an escaped text gives it back.

#include <string>
#include <string_view>

namespace florn::protocol {

// LF -> "\n", CR -> "\r", "\" -> "\\"; everything else, US/RS/GS included,
// stays as it is.
std::string escape_line(std::string_view text);
// Undoes escape_line. An unknown pair ("\u", "\x") stays as both characters
// and a final lone backslash stays.
std::string unescape_line(std::string_view text);

// US -> "\u", RS -> "\v", GS -> "\g", "\" -> "\\"; LF and CR stay.
std::string escape_field(std::string_view text);
// Undoes escape_field, with the same leniency as unescape_line ("\n" stays
// as backslash and "n").
std::string unescape_field(std::string_view text);

}  // namespace florn::protocol
