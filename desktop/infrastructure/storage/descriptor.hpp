#pragma once
// The descriptor layer of storage: every file operation works relative to an
// open folder handle, one checked name at a time, and never leaves that
// folder nor follows a symbolic link below it. Names are opened with
// openat2 and RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
// files are read with a regular-file check, and written through an
// exclusive pending file that a full sync and a rename publish.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

// One normal relative component: not empty, no "/", not "." or "..", no NUL.
bool is_one_normal_component(std::string_view name);

// Opens `name` (one or more components, never leaving `folder`) relative to
// `folder` with `flags` (O_NOFOLLOW and O_CLOEXEC are always added) and
// `mode` for created files.
[[nodiscard]] base::Result<OwnedFd, IoError> open_beneath(int folder, std::string_view name, int flags,
                                                          unsigned mode = 0);
// Opens a folder below `folder` for reading, without following a link.
[[nodiscard]] base::Result<OwnedFd, IoError> open_folder_beneath(int folder, std::string_view name);
// A close-on-exec duplicate numbered 3 or higher.
[[nodiscard]] base::Result<OwnedFd, IoError> duplicate_handle(int fd);

// `count` random bytes as lower-case hex, high nibble first.
[[nodiscard]] base::Result<std::string, std::string> random_hex(std::size_t count);

// Flushes a file or folder to stable storage, repeating on interruption.
[[nodiscard]] base::Result<void, IoError> full_sync(int fd);

// The bytes of the regular file `name` in `folder` when it holds at most
// `limit` bytes; a longer file is the file-too-large error `too_large_text`.
[[nodiscard]] base::Result<std::string, IoError> read_file_bounded(
    int folder, std::string_view name, std::uint64_t limit,
    std::string_view too_large_text = "package entry exceeds read limit");
// Whether `name` has the form of a pending file of `write_file_atomic`:
// "." + a target name + ".pending-" + a process id in decimal + "-" + 32
// lower-case hex digits. Nothing else, however alike, has it.
[[nodiscard]] bool is_pending_name(std::string_view name);
// Replaces `name` in `folder` with exactly `bytes`: an exclusive pending file,
// synced, renamed over the target, then the folder synced. On failure no
// pending file is left and the target is unchanged.
[[nodiscard]] base::Result<void, IoError> write_file_atomic(int folder, std::string_view name,
                                                            std::string_view bytes);

// The names in the folder `folder` is a handle of, "." and ".." left out,
// in directory order. The handle's own position is left alone.
[[nodiscard]] base::Result<std::vector<std::string>, IoError> list_folder(int folder);

// Reads all of `fd` but never more than `limit` + 1 bytes.
[[nodiscard]] base::Result<std::string, IoError> read_capped(int fd, std::uint64_t limit);
// Writes all of `bytes`, continuing after partial writes.
[[nodiscard]] base::Result<void, IoError> write_all(int fd, std::string_view bytes);

// Removes `name` inside the directory `directory` is a handle of, with
// everything under it, without following symbolic links (a link is removed
// itself). Failures are passed over; whatever cannot be removed stays.
void remove_tree_at(int directory, const std::string& name);

}  // namespace florn::infrastructure::storage
