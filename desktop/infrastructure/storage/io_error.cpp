/*
 * Sorts errno values into the few kinds that callers branch on; unlisted values become Other, and
 * the system's text is kept for each.
 */
#include "infrastructure/storage/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace florn::infrastructure::storage {

IoError IoError::from_errno(int error) {
  Kind kind = Kind::Other;
  switch (error) {
    case ENOENT: kind = Kind::NotFound; break;
    case EACCES:
    case EPERM: kind = Kind::PermissionDenied; break;
    case EEXIST: kind = Kind::AlreadyExists; break;
    case EINVAL: kind = Kind::InvalidInput; break;
    default: break;
  }
  return IoError{kind, std::strerror(error)};
}

}  // namespace florn::infrastructure::storage
