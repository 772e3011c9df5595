#pragma once
// `append_escaped`: a text as a JSON string, quotes included, escaped as
// every writer of the system escapes (writer.hpp): for writers that lay out
// their own text, so that strings read the same whoever writes them.

#include <string>
#include <string_view>

namespace florn::json {

// `\"` `\\` `\b` `\t` `\n` `\f` `\r`, other control characters as `\u00xx`,
// every other byte as it stands.
void append_escaped(std::string& out, std::string_view text);

}  // namespace florn::json
