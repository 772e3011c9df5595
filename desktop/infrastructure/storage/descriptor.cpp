/*
 * File helpers that work relative to an open folder handle, so a path is not resolved again from
 * the root between steps. Opens go through `open_beneath`, which refuses symbolic links and
 * escapes from the folder; tree removal uses its own `openat`. Bounded reads check the file and
 * then read through a cap. Atomic writes fill a pending file beside the target and rename it into
 * place. Failures come back as results, except in tree removal, which ignores them.
 */
#include "infrastructure/storage/descriptor.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/random/random.hpp"
#include "base/text/hex.hpp"

namespace florn::infrastructure::storage {
namespace {

constexpr std::string_view kDescriptorNameRule = "package file name must be one normal relative component";
constexpr std::string_view kPendingMark = ".pending-";
// Two digits for each of the 16 random bytes `write_file_atomic` asks for; change both together or
// `is_pending_name` stops matching.
constexpr std::size_t kPendingHexDigits = 32;

IoError descriptor_last_error() { return IoError::from_errno(errno); }

// The pending name of `target`: "." + target + ".pending-" + pid + "-" + hex.
std::string descriptor_pending_name(std::string_view target, std::string_view hex) {
  std::string name = ".";
  name += target;
  name += kPendingMark;
  name += std::to_string(::getpid());
  name += '-';
  name += hex;
  return name;
}

}  // namespace

bool is_one_normal_component(std::string_view name) {
  // A zero byte is refused because the system calls take C strings and would cut the name there.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Parses from the right, since the target may itself hold digits, dashes or the mark.
// `.a.txt.pending-42-` and 32 hex digits loses the digits, the dash, `42` and the mark, leaving
// `.a.txt`, whose target is `a.txt`.
bool is_pending_name(std::string_view name) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto is_hex = [&](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); };
  if (name.size() < kPendingHexDigits || !is_one_normal_component(name)) return false;
  const std::string_view hex = name.substr(name.size() - kPendingHexDigits);
  if (!std::ranges::all_of(hex, is_hex)) return false;
  std::string_view rest = name.substr(0, name.size() - kPendingHexDigits);
  if (!rest.ends_with('-')) return false;
  rest.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < rest.size() && is_digit(rest[rest.size() - 1 - digits])) ++digits;
  // A process id has at most 10 digits.
  if (digits == 0 || digits > 10) return false;
  rest.remove_suffix(digits);
  if (!rest.ends_with(kPendingMark)) return false;
  rest.remove_suffix(kPendingMark.size());
  // "." and a target that `write_file_atomic` takes.
  return !rest.empty() && rest.front() == '.' && is_one_normal_component(rest.substr(1));
}

base::Result<OwnedFd, IoError> open_beneath(int folder, std::string_view name, int flags, unsigned mode) {
  // Looser than `is_one_normal_component`: "." must pass, because `list_folder` reopens its folder
  // that way.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, "invalid file name"});
  }
  const std::string text(name);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  // `openat2` refuses a non-zero mode on an open that cannot create, so a plain read passes 0.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  // `O_NOFOLLOW` guards only the last component; these flags cover the whole path and keep it
  // below `folder`.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, folder, text.c_str(), &how, sizeof how);
    if (fd >= 0) return OwnedFd(static_cast<int>(fd));
    // EAGAIN can mean that a rename raced with the lookup, so the kernel could not vouch for the
    // result; a retry resolves it afresh.
    if (errno == EINTR || errno == EAGAIN) continue;
    return std::unexpected(descriptor_last_error());
  }
}

base::Result<OwnedFd, IoError> open_folder_beneath(int folder, std::string_view name) {
  return open_beneath(folder, name, O_RDONLY | O_DIRECTORY);
}

base::Result<OwnedFd, IoError> duplicate_handle(int fd) {
  // The lower bound of 3 keeps the copy off the standard stream numbers, even when one of them is
  // closed.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return std::unexpected(descriptor_last_error());
  return OwnedFd(copy);
}

base::Result<std::string, std::string> random_hex(std::size_t count) {
  std::vector<std::byte> bytes(count);
  FLORN_TRY_VOID(base::try_fill_random(bytes));
  return base::lower_hex(bytes);
}

base::Result<void, IoError> full_sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // Folders of some file systems cannot be synced; that is not a failure.
    if (errno == EINVAL || errno == EROFS) return {};
    return std::unexpected(descriptor_last_error());
  }
  return {};
}

base::Result<std::vector<std::string>, IoError> list_folder(int folder) {
  // A fresh open of the folder, so no position is shared with `folder`.
  FLORN_TRY(auto listing, open_beneath(folder, ".", O_RDONLY | O_DIRECTORY));
  DIR* dir = ::fdopendir(listing.get());
  if (dir == nullptr) return std::unexpected(IoError::from_errno(errno));
  // After success the stream owns the descriptor and `closedir` closes it; without the release it
  // would be closed twice. On failure `listing` still owns it.
  listing.release();
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

base::Result<std::string, IoError> read_capped(int fd, std::uint64_t limit) {
  // One byte past the limit is read so that a caller can tell too long from exactly full: with a
  // limit of 10, a 50-byte file yields 11 bytes. The largest limit is left as it is, since adding
  // 1 would wrap to 0.
  const std::uint64_t cap = limit == UINT64_MAX ? limit : limit + 1;
  std::string out;
  // A file's own size, and a byte to see its end by: read into that, a
  // large file takes its size once, not the doubling steps of a growing
  // buffer (which stay with the reading thread's allocator).
  struct stat st {};
  // The size is only a hint for the buffer. Reading goes on to the end of the file or the cap, as
  // the file may change meanwhile.
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  if (sized) {
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), cap - 1) + 1));
  }
  std::size_t chunk = 8192;
  while (out.size() < cap) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cap - out.size()));
    // Staying within the spare capacity avoids a reallocation. Once a file outgrows its hint there
    // is no spare, and `want` stays at the chunk size so the buffer can grow.
    if (sized && out.capacity() > out.size()) want = std::min(want, out.capacity() - out.size());
    const std::size_t old = out.size();
    out.resize(old + want);
    const ssize_t got = ::read(fd, out.data() + old, want);
    if (got < 0) {
      out.resize(old);
      if (errno == EINTR) continue;
      return std::unexpected(descriptor_last_error());
    }
    out.resize(old + static_cast<std::size_t>(got));
    if (got == 0) break;
    // Chunks double from 8 KiB up to 16 MiB.
    if (chunk < (std::size_t{1} << 24)) chunk *= 2;
  }
  return out;
}

base::Result<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(descriptor_last_error());
    }
    // Zero progress on a non-empty buffer is an error; otherwise the loop might never end.
    if (put == 0) return std::unexpected(IoError{IoError::Kind::Other, "failed to write whole buffer"});
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return {};
}

base::Result<std::string, IoError> read_file_bounded(int folder, std::string_view name, std::uint64_t limit,
                                                     std::string_view too_large_text) {
  if (!is_one_normal_component(name)) {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, std::string(kDescriptorNameRule)});
  }
  // Non-blocking so a FIFO planted under the name cannot stall the open.
  FLORN_TRY(auto file, open_beneath(folder, name, O_RDONLY | O_NONBLOCK));
  struct stat status{};
  if (::fstat(file.get(), &status) != 0) return std::unexpected(descriptor_last_error());
  if (!S_ISREG(status.st_mode)) {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, "not a regular file"});
  }
  // Refuses an oversized file before reading it. The check after the read catches one that grew in
  // between.
  if (static_cast<std::uint64_t>(status.st_size) > limit) {
    return std::unexpected(IoError{IoError::Kind::FileTooLarge, std::string(too_large_text)});
  }
  FLORN_TRY(auto bytes, read_capped(file.get(), limit));
  if (bytes.size() > limit) {
    return std::unexpected(IoError{IoError::Kind::FileTooLarge, std::string(too_large_text)});
  }
  return bytes;
}

// Readers of `name` see either the old content or the new, never a part, because the target is
// touched only by the rename.
base::Result<void, IoError> write_file_atomic(int folder, std::string_view name, std::string_view bytes) {
  if (!is_one_normal_component(name)) {
    return std::unexpected(IoError{IoError::Kind::InvalidInput, std::string(kDescriptorNameRule)});
  }
  const std::string target(name);
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto hex = random_hex(16);
    if (!hex) return std::unexpected(IoError{IoError::Kind::Other, "could not mint pending name: " + hex.error()});
    const std::string pending = descriptor_pending_name(target, *hex);
    if (!is_one_normal_component(pending)) {
      return std::unexpected(IoError{IoError::Kind::InvalidInput, std::string(kDescriptorNameRule)});
    }
    auto created = open_beneath(folder, pending, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!created) {
      // Only a taken name is worth another try with fresh digits; after 16 of them the write gives
      // up.
      if (created.error().kind == IoError::Kind::AlreadyExists) continue;
      return std::unexpected(created.error());
    }
    OwnedFd file = std::move(*created);
    base::Result<void, IoError> result = write_all(file.get(), bytes);
    // The content must reach the disk before the rename, or a crash could leave the target name on
    // an incomplete file.
    if (result) result = full_sync(file.get());
    // `release` gives up ownership first, so the descriptor is not closed again by `file`. Closing
    // can report a late write error, which must stop the rename.
    if (result && ::close(file.release()) != 0) {
      result = std::unexpected(descriptor_last_error());
    }
    if (result && ::renameat(folder, pending.c_str(), folder, target.c_str()) != 0) {
      result = std::unexpected(descriptor_last_error());
    }
    if (!result) {
      ::unlinkat(folder, pending.c_str(), 0);
      return result;
    }
    // Makes the rename itself durable. An error from here means the new content is already in
    // place under the target name.
    return full_sync(folder);
  }
  return std::unexpected(IoError{IoError::Kind::AlreadyExists, "could not reserve an exclusive pending file"});
}

// Best effort, depth first: children go before their folder, and whatever cannot be removed leaves
// its parent folders standing too.
void remove_tree_at(int directory, const std::string& name) {
  // O_NOFOLLOW: a symbolic link in place of a directory is not entered.
  const int opened = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) {
    // The name is not a directory, or is a link, so the entry itself is unlinked and a link's
    // target is left alone.
    if (errno == ENOTDIR || errno == ELOOP) ::unlinkat(directory, name.c_str(), 0);
    return;
  }
  const OwnedFd folder(opened);
  const int inside = folder.get();
  // The names are collected before anything is deleted, so removal does not disturb the listing.
  // If listing fails, the loop is skipped and the last step removes the folder only if it is
  // empty.
  for (const std::string& child : list_folder(inside).value_or(std::vector<std::string>{})) {
    struct stat status {};
    // Looks at the entry and not at a link's target, so a link to a folder is unlinked, not
    // descended into.
    if (::fstatat(inside, child.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      remove_tree_at(inside, child);
    } else {
      ::unlinkat(inside, child.c_str(), 0);
    }
  }
  ::unlinkat(directory, name.c_str(), AT_REMOVEDIR);
}

}  // namespace florn::infrastructure::storage
