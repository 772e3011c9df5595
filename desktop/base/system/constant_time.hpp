#pragma once
// Equality of secrets (tokens, keys) whose time does not depend on where
// the first differing byte is.

#include <string_view>

namespace florn::base {

// True when `a` and `b` hold the same bytes. The length is not secret: a
// difference in length answers at once; equal lengths are compared in
// constant time.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace florn::base
