/*
 * Creates an absolute folder path one level at a time and returns a handle to its last folder.
 */
#include "infrastructure/storage/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace florn::infrastructure::storage {

base::Result<OwnedFd, IoError> open_private_folder(const std::filesystem::path& path) {
  if (!path.is_absolute()) return std::unexpected(IoError{IoError::Kind::InvalidInput, "path is not absolute"});
  std::filesystem::path walked;
  for (const auto& component : path) {
    walked /= component;
    // Skips the root and the empty component a trailing slash leaves. For /a/b/ the calls make /a,
    // then /a/b.
    if (component == "/" || component.empty()) continue;
    // EEXIST also covers a plain file of that name; O_DIRECTORY makes the open below fail in that
    // case.
    if (::mkdir(walked.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(IoError::from_errno(errno));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  return OwnedFd(fd);
}

}  // namespace florn::infrastructure::storage
