#pragma once
// The editor's own folders outside the approved roots (the recovery folder
// and the folder of the recent-projects list and the theme preference):
// opened by path once, then used through the handle only.

#include <filesystem>

#include "base/error/error.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

// Opens the folder at the absolute `path`, first creating it and any
// missing ancestor with mode 0700 (folders that exist are left as they are).
[[nodiscard]] base::Result<OwnedFd, IoError> open_private_folder(const std::filesystem::path& path);

}  // namespace florn::infrastructure::storage
