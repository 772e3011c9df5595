// The import source of the package store: a file named by an approved root
// and a portable relative path, reached folder by folder from the root's
// handle and read with the caller's limit.

#include <fcntl.h>
#include <sys/stat.h>

#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::storage {
namespace {

using application::assets::AssetImportError;
using ImportCases = application::assets::AssetImportErrorCases;

// The components of an import path split at "/" and "\", or the reason it
// is refused.
base::Result<std::vector<std::string>, std::string> import_components(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return std::unexpected(std::string("import path must not be empty or contain NUL"));
  }
  if (path.find(':') != std::string_view::npos) {
    return std::unexpected(std::string("import path must not contain a drive or stream prefix"));
  }
  std::vector<std::string> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view piece = path.substr(start, i - start);
    if (piece.empty() || piece == "." || piece == "..") {
      return std::unexpected(std::string("import path must contain only portable normal relative components"));
    }
    components.emplace_back(piece);
    start = i + 1;
  }
  return components;
}

}  // namespace

base::Result<application::assets::Bytes, AssetImportError> ScopedPackageStore::read_bounded(
    application::documents::ProjectRootId root_id, std::string_view relative, std::uint64_t limit) const {
  const auto handle = root_handle(root_id);
  if (!handle) return std::unexpected(ImportCases::UnapprovedRoot{root_id});
  const std::filesystem::path shown(relative);
  auto components = import_components(relative);
  if (!components) return std::unexpected(ImportCases::InvalidPath{shown, components.error()});
  const auto unavailable = [] { return std::unexpected(AssetImportError(ImportCases::Unavailable{})); };

  auto current = duplicate_handle(handle->first->get());
  if (!current) return unavailable();
  for (std::size_t i = 0; i + 1 < components->size(); ++i) {
    auto next = open_folder_beneath(current->get(), (*components)[i]);
    if (!next) return unavailable();
    *current = std::move(*next);
  }
  // Opened without following a link and without waiting on a FIFO; what
  // was opened is checked on the descriptor itself.
  const auto not_a_file = [&] {
    return std::unexpected(AssetImportError(
        ImportCases::InvalidPath{shown, "import source must be a regular file and not a link or directory"}));
  };
  struct stat status{};
  if (::fstatat(current->get(), components->back().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return unavailable();
  if (!S_ISREG(status.st_mode)) return not_a_file();
  auto file = open_beneath(current->get(), components->back(), O_RDONLY | O_NONBLOCK);
  if (!file || ::fstat(file->get(), &status) != 0) return unavailable();
  if (!S_ISREG(status.st_mode)) return not_a_file();
  auto bytes = read_capped(file->get(), limit);
  if (!bytes) return unavailable();
  if (bytes->size() > limit) return std::unexpected(ImportCases::TooLarge{shown, limit});
  return application::assets::Bytes(bytes->begin(), bytes->end());
}

}  // namespace florn::infrastructure::storage
