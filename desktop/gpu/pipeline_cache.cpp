/*
 * Keeps driver pipeline cache bytes in one file between runs. Reading goes from opening the path,
 * through type and size checks on the open descriptor, to `check_pipeline_cache`, and bytes come
 * back only if their header matches the caller's identity. Writing makes the folders, fills a
 * staged file beside the target and renames it into place. The two directions share no state in
 * memory, and an empty path from `user_pipeline_cache_path` makes each of them return an error
 * before touching the disk.
 */
#include "gpu/pipeline_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vulkan/vulkan.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/text/format.hpp"

namespace florn::gpu {
namespace {

// Far above what a driver keeps for this program's few dozen pipelines: a
// bigger file is not ours.
constexpr std::uint64_t kMaxCacheBytes = 64u << 20;

// Copies by memcpy because `at` need not be aligned for a 32-bit load. There is no bounds check:
// the caller must have made sure that `at + 4` bytes exist.
std::uint32_t read_u32(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Makes each missing folder of `folder` with mode 0700.
std::expected<void, std::string> make_folders(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, so there is nothing to make.
  if (folder.empty()) return {};
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(fmt::format("{} is not a folder", folder.string()));
  }
  // Parents come first, as mkdir makes one level only: for `/a/b/c` with just `/a` present, the
  // calls reach `/a`, then make `b` and `c` on the way back. The root is its own parent, which the
  // comparison catches to end the recursion.
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (auto made = make_folders(folder.parent_path()); !made) return made;
  }
  // EEXIST passes because another thread or process may have made the folder since the stat above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(fmt::format("making {}: {}", folder.string(), errno_text(errno)));
  }
  return {};
}

// One write may take only part of the bytes, so the loop resumes at `done`. A result of zero
// counts as failure, which keeps it from spinning without progress.
bool write_all(int fd, std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string_view discard_reason(PipelineCacheDiscard reason) {
  switch (reason) {
    case PipelineCacheDiscard::absent: return "absent";
    case PipelineCacheDiscard::unreadable: return "unreadable";
    case PipelineCacheDiscard::not_a_file: return "not-a-file";
    case PipelineCacheDiscard::too_large: return "too-large";
    case PipelineCacheDiscard::truncated: return "truncated";
    case PipelineCacheDiscard::wrong_header: return "wrong-header";
    case PipelineCacheDiscard::foreign_vendor: return "foreign-vendor";
    case PipelineCacheDiscard::foreign_device: return "foreign-device";
    case PipelineCacheDiscard::foreign_uuid: return "foreign-uuid";
  }
  // Reaching this is undefined behaviour, so a new enumerator needs its own case above.
  std::unreachable();
}

std::filesystem::path user_pipeline_cache_path() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  return base / "florn" / "pipeline-cache.bin";
}

std::expected<void, PipelineCacheDiscard> check_pipeline_cache(std::span<const std::byte> bytes,
                                                               const PipelineCacheIdentity& identity) {
  constexpr std::size_t header_size = sizeof(VkPipelineCacheHeaderVersionOne);
  // Must precede the field reads, which all stay within the first `header_size` bytes.
  if (bytes.size() < header_size) return std::unexpected(PipelineCacheDiscard::truncated);
  const std::uint32_t declared = read_u32(bytes, offsetof(VkPipelineCacheHeaderVersionOne, headerSize));
  const std::uint32_t version = read_u32(bytes, offsetof(VkPipelineCacheHeaderVersionOne, headerVersion));
  // A declared size above `header_size` is accepted as long as the file holds it: in a 40-byte
  // file, 16 is a wrong header, 32 passes and 41 is truncated.
  if (declared < header_size || version != VK_PIPELINE_CACHE_HEADER_VERSION_ONE) {
    return std::unexpected(PipelineCacheDiscard::wrong_header);
  }
  if (declared > bytes.size()) return std::unexpected(PipelineCacheDiscard::truncated);
  if (read_u32(bytes, offsetof(VkPipelineCacheHeaderVersionOne, vendorID)) != identity.vendor_id) {
    return std::unexpected(PipelineCacheDiscard::foreign_vendor);
  }
  if (read_u32(bytes, offsetof(VkPipelineCacheHeaderVersionOne, deviceID)) != identity.device_id) {
    return std::unexpected(PipelineCacheDiscard::foreign_device);
  }
  if (std::memcmp(bytes.data() + offsetof(VkPipelineCacheHeaderVersionOne, pipelineCacheUUID), identity.uuid,
                  sizeof identity.uuid) != 0) {
    return std::unexpected(PipelineCacheDiscard::foreign_uuid);
  }
  // Bytes past the header are not examined, so a file cut inside the driver's own data still
  // passes.
  return {};
}

std::expected<std::vector<std::byte>, PipelineCacheDiscard> read_pipeline_cache(
    const std::filesystem::path& path, const PipelineCacheIdentity& identity) {
  if (path.empty()) return std::unexpected(PipelineCacheDiscard::absent);
  // O_NOFOLLOW makes a symbolic link at the final name fail to open, reported as unreadable.
  // O_NONBLOCK keeps a FIFO there from blocking the open until a writer appears; the type check
  // below then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    return std::unexpected(errno == ENOENT ? PipelineCacheDiscard::absent : PipelineCacheDiscard::unreadable);
  }
  std::vector<std::byte> bytes;
  // The lambda lets each early return still reach the single close after it.
  const auto outcome = [&]() -> std::expected<void, PipelineCacheDiscard> {
    struct stat st {};
    // Asks the descriptor, not the path, so the file checked is the one read even if a rename
    // replaces it meanwhile.
    if (::fstat(fd, &st) != 0) return std::unexpected(PipelineCacheDiscard::unreadable);
    if (!S_ISREG(st.st_mode)) return std::unexpected(PipelineCacheDiscard::not_a_file);
    if (static_cast<std::uint64_t>(st.st_size) > kMaxCacheBytes) {
      return std::unexpected(PipelineCacheDiscard::too_large);
    }
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(PipelineCacheDiscard::unreadable);
      // The file shrank after fstat; the resize below drops the unfilled tail before the header
      // check.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return check_pipeline_cache(bytes, identity);
  }();
  ::close(fd);
  if (!outcome) return std::unexpected(outcome.error());
  return bytes;
}

std::expected<void, std::string> write_pipeline_cache(const std::filesystem::path& path,
                                                      std::span<const std::byte> bytes) {
  if (path.empty()) return std::unexpected(std::string("no cache folder is known"));
  const std::filesystem::path folder = path.parent_path();
  if (auto made = make_folders(folder); !made) return made;
  // A name of its own for every write: two devices of one process may write
  // at once, and a file a crashed run left behind blocks no later write.
  std::string staged = path.string() + ".staged-XXXXXX";
  // Replaces the X's inside `staged` itself, so later uses name the real file. It sits in the
  // target's folder, since rename cannot cross filesystems.
  const int fd = ::mkostemp(staged.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(fmt::format("staging {}: {}", staged, errno_text(errno)));
  // Takes the error as a value because unlink may overwrite errno.
  const auto fail = [&](std::string_view what, int error) {
    ::unlink(staged.c_str());
    return std::unexpected(fmt::format("{} {}: {}", what, staged, errno_text(error)));
  };
  if (!write_all(fd, bytes)) {
    const int error = errno == 0 ? ENOSPC : errno;
    ::close(fd);
    return fail("writing", error);
  }
  // Synced before the rename, so that a system crash does not leave the final name on contents
  // that never reached the disk.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail("syncing", error);
  }
  if (::close(fd) != 0) return fail("closing", errno);
  // Until this succeeds, the previous cache at `path` is untouched.
  if (::rename(staged.c_str(), path.c_str()) != 0) return fail("renaming", errno);
  // Syncing the folder makes the rename itself durable. Failure here is not reported, as the new
  // file already has its name.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace florn::gpu
