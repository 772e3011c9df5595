#include "base/text/utf8.hpp"

#include "base/json/internal/utf8.hpp"

namespace florn::base {

// The JSON reader's own check, so a text this accepts is one the reader of a
// saved file accepts too.
bool is_valid_utf8(std::string_view text) { return json::internal::is_valid_utf8(text); }

}  // namespace florn::base
