#include "base/text/utf8.hpp"

#include "base/json/internal/utf8.hpp"

namespace florn::base {

// The JSON reader's checker is the one implementation.
bool is_valid_utf8(std::string_view bytes) { return json::internal::is_valid_utf8(bytes); }

}  // namespace florn::base
