/*
 * Finds the folder a write goes to, creating missing ones on the way, and fingerprints the package
 * that already sits at a destination. Both work from folder handles and do not follow links.
 * Folders made during the walk are held in a CreatedParents that travels with the result, so
 * giving up at any step, or dropping the result without keeping it, takes them away again. The
 * display path serves error texts only; it is not used to open anything.
 */
#include "infrastructure/storage/destination.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "base/text/format.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::storage {

base::Result<DestinationParent, IoError> prepare_destination_parent(int root,
                                                                    const std::vector<std::string>& components) {
  if (components.empty()) return std::unexpected(IoError{IoError::Kind::InvalidInput, std::string(kUnavailablePathText)});
  CreatedParents created;
  FLORN_TRY(auto current, duplicate_handle(root));
  // The last component is the file's own name and is not opened: {"a", "b", "x.florn"} walks "a"
  // and "b" and returns "x.florn".
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const std::string& component = components[i];
    auto next = open_folder_beneath(current.get(), component);
    if (!next && next.error().kind == IoError::Kind::NotFound) {
      if (::mkdirat(current.get(), component.c_str(), 0700) == 0) {
        FLORN_TRY(auto holder, duplicate_handle(current.get()));
        // Recorded only when this call made the folder; with EEXIST another process made it first,
        // and removing it would not be ours to do.
        created.push(std::move(holder), component);
      } else if (errno != EEXIST) {
        return std::unexpected(IoError::from_errno(errno));
      }
      // Opened again after creation, which also refuses a link that took the name in between.
      next = open_folder_beneath(current.get(), component);
    }
    if (!next) return std::unexpected(next.error());
    current = std::move(*next);
  }
  return DestinationParent{components.back(), std::move(current), std::move(created)};
}

base::Result<ContentDigest, std::string> destination_identity(int folder, std::string_view name,
                                                              const std::filesystem::path& display_path) {
  const std::string text(name);
  const auto unavailable = [] { return std::unexpected(std::string(kUnavailablePathText)); };
  struct stat status{};
  if (::fstatat(folder, text.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only a plain absence counts as nothing there; other failures must not pass for a free
    // destination.
    if (errno == ENOENT) return ContentDigest();
    return unavailable();
  }
  // Starts as an error because a Result needs some value; both branches that go on replace it.
  base::Result<DocumentPackage, DocumentPackageError> package =
      std::unexpected(DocumentPackageError(DocumentPackageErrorCases::Missing{display_path}));
  if (S_ISDIR(status.st_mode)) {
    auto opened = open_folder_beneath(folder, name);
    if (!opened) return unavailable();
    package = DocumentPackage::open_directory_read_only(std::move(*opened), display_path);
  } else if (S_ISREG(status.st_mode)) {
    package = DocumentPackage::open_zip(folder, text, display_path);
  } else {
    return unavailable();
  }
  if (!package) return unavailable();
  auto digest = content_digest(*package);
  if (!digest) {
    // A scene file gone from a package whose document names it: the package
    // is not the one that was opened, and its reading is no cause to give
    // for a write.
    const auto* read = digest.error().get_if<DocumentPackageErrorCases::Read>();
    if (read != nullptr && read->error.kind == IoError::Kind::NotFound) {
      // The error's path lies below display_path, so this yields the part's name inside the
      // package, such as "scenes/s.json".
      return std::unexpected(package_part_gone_text(read->path.lexically_relative(display_path)));
    }
    return std::unexpected(digest.error().message());
  }
  return *digest;
}

std::string package_part_gone_text(const std::filesystem::path& file) {
  return fmt::format("{}; no window changed it: \"{}\" is gone from the package, so save to another path",
                     kSaveConflictText, file.generic_string());
}

}  // namespace florn::infrastructure::storage
