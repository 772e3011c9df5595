#pragma once
// UTF-8 helpers of the JSON text reader: encoding one code point and checking
// that a byte string is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).

#include <string>
#include <string_view>

namespace florn::json::internal {

void append_utf8(std::string& out, char32_t code_point);
bool is_valid_utf8(std::string_view bytes);

}  // namespace florn::json::internal
