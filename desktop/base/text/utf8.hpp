#pragma once
// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF): the check every reader of outside text uses.

#include <string_view>

namespace florn::base {

bool is_valid_utf8(std::string_view bytes);

}  // namespace florn::base
