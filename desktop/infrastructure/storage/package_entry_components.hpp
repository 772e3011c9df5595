#pragma once
// The last step of a package entry's path check: a relative path of plain
// names separated by "/" becomes its list of names. The containers run
// their own checks first ("invalid package entry path"), so the refusal
// here guards this step on its own.

#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "infrastructure/storage/io_error.hpp"

namespace florn::infrastructure::storage {

// "scenes/a.json" gives "scenes" and "a.json". A root ("/" first), "." or
// ".." gives the invalid-input error "package entry must be relative" and
// no names; empty pieces (doubled or trailing "/") are passed over.
[[nodiscard]] base::Result<std::vector<std::string>, IoError> package_entry_components(std::string_view path);

}  // namespace florn::infrastructure::storage
