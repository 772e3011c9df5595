#include "editor/workers/capture_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/text/format.hpp"

namespace florn::renderer::window {

namespace {

std::string failure(std::string_view detail) { return fmt::format("could not write screenshot: {}", detail); }

std::string errno_failure(int error) { return failure(std::error_code(error, std::system_category()).message()); }

// Writes everything, retrying interrupted writes; errno or -1 for a write
// that took nothing.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return -1;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

int sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The staging file written, synced and closed; errno (or -1) otherwise,
// with the staging name already removed.
int write_staging(const std::filesystem::path& staging, int fd, std::span<const std::uint8_t> bytes) {
  int error = write_all(fd, bytes);
  if (error == 0) error = sync_fd(fd);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) ::unlink(staging.c_str());
  return error;
}

// The folder's entry list synced, so the new name survives a crash; a
// failure here is not worth losing the capture over.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)sync_fd(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path capture_path(const std::filesystem::path& folder, std::uint32_t pid, std::uint64_t number) {
  return folder / fmt::format("florn-{}-{}.bmp", pid, number);
}

std::expected<CaptureFile, std::string> write_capture_file(std::span<const std::uint8_t> bytes,
                                                           const std::filesystem::path& folder, std::uint32_t pid,
                                                           std::uint64_t first) {
  for (std::uint64_t attempt = 0; attempt < capture_file_attempts; ++attempt) {
    if (first > UINT64_MAX - attempt) break;
    const std::uint64_t number = first + attempt;
    std::filesystem::path path = capture_path(folder, pid, number);
    std::filesystem::path staging = path;
    staging += ".stage";
    // Private to this user: the temporary folder may be shared.
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(errno_failure(errno));
    }
    if (const int error = write_staging(staging, fd, bytes); error != 0) {
      if (error < 0) return std::unexpected(failure("the file accepted no more bytes"));
      return std::unexpected(errno_failure(error));
    }
    const int linked = ::link(staging.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(staging.c_str());
    if (linked == EEXIST) continue;
    if (linked != 0) return std::unexpected(errno_failure(linked));
    sync_folder(folder);
    return CaptureFile{std::move(path), number};
  }
  return std::unexpected(failure(fmt::format("{} capture paths already exist", capture_file_attempts)));
}

}  // namespace florn::renderer::window
