/*
 * Splits an entry path into its names in one pass, cutting at each slash.
 */
#include "infrastructure/storage/package_entry_components.hpp"

namespace florn::infrastructure::storage {

base::Result<std::vector<std::string>, IoError> package_entry_components(std::string_view path) {
  const auto refuse = [] {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, "package entry must be relative"});
  };
  if (path.starts_with('/')) return refuse();
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view piece = path.substr(0, slash);
    // Without a slash this piece is the last, and the emptied path ends the loop.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (piece.empty()) continue;
    if (piece == "." || piece == "..") return refuse();
    names.emplace_back(piece);
  }
  // An empty path also arrives here, giving an empty list and no error.
  return names;
}

}  // namespace florn::infrastructure::storage
