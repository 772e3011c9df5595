#include "infrastructure/storage/prepared_html.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace florn::infrastructure::storage {

void remove_tree_at(int directory, const std::string& name) {
  // O_NOFOLLOW: a symbolic link in place of a directory is not entered.
  const int opened = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) {
    if (errno == ENOTDIR || errno == ELOOP) ::unlinkat(directory, name.c_str(), 0);
    return;
  }
  DIR* listing = ::fdopendir(opened);
  if (listing == nullptr) {
    ::close(opened);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view child = entry->d_name;
    if (child != "." && child != "..") names.emplace_back(child);
  }
  const int inside = ::dirfd(listing);
  for (const std::string& child : names) {
    struct stat status {};
    if (::fstatat(inside, child.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      remove_tree_at(inside, child);
    } else {
      ::unlinkat(inside, child.c_str(), 0);
    }
  }
  ::closedir(listing);
  ::unlinkat(directory, name.c_str(), AT_REMOVEDIR);
}

void PreparedHtml::give_up() {
  if (parent_.valid()) remove_tree_at(parent_.get(), staging_);
  parent_.reset();
  staging_.clear();
  destination_.clear();
  parents_.remove();
}

}  // namespace florn::infrastructure::storage
