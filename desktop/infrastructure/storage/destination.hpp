#pragma once
// Destinations inside an approved root: `prepare_destination_parent` opens
// (and creates, mode 0700) the folders down to where a save or an export is
// to be written, remembering those it made so that a write that never
// commits removes them again; `destination_identity` fingerprints the
// package already at a destination so a save can tell that someone else
// changed it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "infrastructure/storage/created_parents.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

// The one reason a refused destination or path inside a root gives.
inline constexpr std::string_view kUnavailablePathText = "path is not approved or unavailable";

struct DestinationParent {
  std::string name;
  OwnedFd folder;
  CreatedParents created;
};

// Walks `components` but the last from `root`, creating missing folders
// (0700) and recording them; a folder another process made meanwhile is
// used and not recorded. No components is the invalid-input error
// "path is not approved or unavailable". On failure the folders made so far
// are removed again when empty.
[[nodiscard]] base::Result<DestinationParent, IoError> prepare_destination_parent(
    int root, const std::vector<std::string>& components);

// The content digest of what `name` in `folder` holds: none when nothing
// is there; "path is not approved or unavailable" for a link, a device or
// anything that does not open as a package; a package's read failure as its
// message (which names `display_path`).
[[nodiscard]] base::Result<ContentDigest, std::string> destination_identity(int folder, std::string_view name,
                                                                            const std::filesystem::path& display_path);

}  // namespace florn::infrastructure::storage
