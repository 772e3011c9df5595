/*
 * Closes a held descriptor; resetting again does nothing.
 */
#include "infrastructure/storage/owned_fd.hpp"

#include <unistd.h>

namespace florn::infrastructure::storage {

void OwnedFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace florn::infrastructure::storage
