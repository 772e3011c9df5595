/*
 * Implements the folder form of a package, where writes wait in memory and reads look there before
 * the disk. Entry names are validated, then resolved one folder at a time through open
 * descriptors, so that links are not followed. Commit first plans every entry, opening its parent
 * and reading its old bytes, and replaces files only once the whole plan stands. If a replacement
 * fails, the old bytes in the plan serve to undo the earlier ones.
 */
#include "infrastructure/storage/package_container.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/json/internal/utf8.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/package_entry_components.hpp"

namespace florn::infrastructure::storage {
namespace {

IoError container_invalid_entry() { return IoError{IoError::Kind::InvalidInput, "invalid package entry path"}; }

IoError container_too_large() { return IoError{IoError::Kind::FileTooLarge, "package entry exceeds read limit"}; }

// Adds every regular file below `folder` to `out`, each behind `prefix`.
void container_walk(int folder, const std::string& prefix, std::vector<std::string>& out) {
  auto copy = duplicate_handle(folder);
  if (!copy) return;
  // On success the stream owns the descriptor and closedir closes it, hence the release below; on
  // failure the copy still closes it.
  DIR* dir = ::fdopendir(copy->get());
  if (dir == nullptr) return;
  copy->release();
  ::rewinddir(dir);  // the duplicate shares its position with the original
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Names that are not valid UTF-8 are left out of listings, as are entries whose status cannot
    // be read.
    if (name == "." || name == ".." || !json::internal::is_valid_utf8(name)) continue;
    struct stat status{};
    // The link itself is examined, not its target, so a symbolic link is neither a folder nor a
    // regular file here and is skipped.
    if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      auto child = open_folder_beneath(::dirfd(dir), name);
      if (child) container_walk(child->get(), prefix + std::string(name) + "/", out);
    } else if (S_ISREG(status.st_mode)) {
      out.push_back(prefix + std::string(name));
    }
  }
  ::closedir(dir);
}

}  // namespace

base::Result<void, IoError> PendingEntries::put(std::string_view name, std::string_view bytes) {
  FLORN_TRY_VOID(validate_entry_name(name));
  entries_.insert_or_assign(std::string(name), std::string(bytes));
  return {};
}

const std::string* PendingEntries::find(std::string_view name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

// An entry both stored and pending appears once: stored "b", "a" with pending "a" gives "a", "b".
// Sorting must come before unique, which drops only adjacent repeats.
std::vector<std::string> PendingEntries::listing(std::vector<std::string> stored, std::string_view prefix) const {
  for (const auto& [name, bytes] : entries_) stored.push_back(name);
  std::erase_if(stored, [prefix](const std::string& name) { return !name.starts_with(prefix); });
  std::sort(stored.begin(), stored.end());
  stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
  return stored;
}

base::Result<void, IoError> validate_entry_name(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return std::unexpected(container_invalid_entry());
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view piece = name.substr(start, end == std::string_view::npos ? end : end - start);
    // A leading, trailing or doubled slash yields an empty piece, so "/a", "a/" and "a//b" are
    // refused along with "a/../b".
    if (piece.empty() || piece == "." || piece == "..") return std::unexpected(container_invalid_entry());
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

base::Result<std::string, IoError> copy_within_limit(std::string_view bytes, std::uint64_t limit) {
  if (bytes.size() > limit) return std::unexpected(container_too_large());
  return std::string(bytes);
}

base::Result<EntryParent, IoError> open_entry_parent(int folder, std::string_view entry, bool create) {
  FLORN_TRY_VOID(validate_entry_name(entry));
  FLORN_TRY(auto names, package_entry_components(entry));
  if (names.empty()) return std::unexpected(container_invalid_entry());
  FLORN_TRY(auto current, duplicate_handle(folder));
  // Stops before the last name, which is the file itself. "scenes/a.json" opens "scenes" and
  // returns it with "a.json"; "document.json" skips the loop and returns the duplicate of the
  // starting folder.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    // A folder that already exists is fine; the open that follows decides whether it is usable.
    if (create && ::mkdirat(current.get(), names[i].c_str(), 0777) != 0 && errno != EEXIST) {
      return std::unexpected(IoError::from_errno(errno));
    }
    FLORN_TRY(auto next, open_folder_beneath(current.get(), names[i]));
    current = std::move(next);
  }
  return EntryParent{std::move(current), std::move(names.back())};
}

base::Result<DirectoryContainer, IoError> DirectoryContainer::open(int folder) {
  FLORN_TRY(auto copy, duplicate_handle(folder));
  return DirectoryContainer(std::make_shared<OwnedFd>(std::move(copy)));
}

std::string DirectoryContainer::debug() const {
  return "DirectoryContainer { root: " + std::to_string(root_->get()) + ", pending: " +
         std::to_string(pending_.entries().size()) + " }";
}

base::Result<std::string, IoError> DirectoryContainer::read_bounded(std::string_view name,
                                                                    std::uint64_t limit) const {
  // A pending write hides the stored file and is held to the same limit.
  if (const std::string* pending = pending_.find(name)) return copy_within_limit(*pending, limit);
  FLORN_TRY(auto parent, open_entry_parent(root_->get(), name, false));
  return read_file_bounded(parent.folder.get(), parent.name, limit);
}

base::Result<void, IoError> DirectoryContainer::write(std::string_view name, std::string_view bytes) {
  return pending_.put(name, bytes);
}

std::vector<std::string> DirectoryContainer::list(std::string_view prefix) const {
  std::vector<std::string> names;
  container_walk(root_->get(), "", names);
  return pending_.listing(std::move(names), prefix);
}

bool DirectoryContainer::exists(std::string_view name) const {
  if (pending_.find(name) != nullptr) return true;
  auto parent = open_entry_parent(root_->get(), name, false);
  if (!parent) return false;
  struct stat status{};
  if (::fstatat(parent->folder.get(), parent->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Folders and links do not count as entries, which matches what list reports.
  return S_ISREG(status.st_mode);
}

base::Result<void, IoError> DirectoryContainer::commit() && {
  struct PlanEntry {
    std::string name;
    std::string bytes;
    OwnedFd parent;
    std::string file;
    std::optional<std::string> previous;
  };
  // Nothing is replaced while the plan is built, so an error in this loop leaves the existing
  // files' contents untouched.
  std::vector<PlanEntry> plan;
  for (auto& [name, bytes] : pending_.entries()) {
    FLORN_TRY(auto parent, open_entry_parent(root_->get(), name, true));
    struct stat folder_status{};
    if (::fstat(parent.folder.get(), &folder_status) != 0) return std::unexpected(IoError::from_errno(errno));
    // Replacing by rename needs no write permission on the old file, so write bits are checked
    // explicitly here and below. Mode 0444 & 0222 is 0 and is refused; 0644 leaves 0200 and
    // passes.
    if ((folder_status.st_mode & 0222) == 0) {
      return std::unexpected(IoError{IoError::Kind::PermissionDenied, "package entry parent is not writable"});
    }
    std::optional<std::string> previous;
    struct stat status{};
    if (::fstatat(parent.folder.get(), parent.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0) {
        return std::unexpected(IoError{IoError::Kind::PermissionDenied, "package entry is not writable"});
      }
      // Kept for the undo. An old file above the read limit therefore fails the commit before any
      // replacement.
      FLORN_TRY(auto old, read_file_bounded(parent.folder.get(), parent.name, kPackageEntryReadLimit));
      previous = std::move(old);
    } else if (errno != ENOENT) {
      // Only a missing file means a new entry, whose previous stays empty; other status errors end
      // the commit.
      return std::unexpected(IoError::from_errno(errno));
    }
    // The bytes move out of the pending map, so the container must not be reused after a commit
    // that fails from here on.
    plan.push_back({name, std::move(bytes), std::move(parent.folder), std::move(parent.name), std::move(previous)});
  }
  // Other entries keep their name order and the document goes last, so it is not replaced until
  // the scenes and assets written with it are in place.
  std::stable_partition(plan.begin(), plan.end(), [](const PlanEntry& e) { return e.name != "document.json"; });
  for (std::size_t k = 0; k < plan.size(); ++k) {
    auto written = write_file_atomic(plan[k].parent.get(), plan[k].file, plan[k].bytes);
    if (written) continue;
    // Entry k failed and is not undone itself: with k = 2, entries 1 and 0 are undone in that
    // order; with k = 0, none. If an undo step fails, the rollback stops and that error is
    // returned in place of the write's.
    for (std::size_t undo = k; undo-- > 0;) {
      const PlanEntry& entry = plan[undo];
      if (entry.previous) {
        auto restored = write_file_atomic(entry.parent.get(), entry.file, *entry.previous);
        if (!restored) return std::unexpected(restored.error());
      } else if (::unlinkat(entry.parent.get(), entry.file.c_str(), 0) != 0) {
        return std::unexpected(IoError::from_errno(errno));
      }
    }
    return std::unexpected(written.error());
  }
  pending_.entries().clear();
  return {};
}

}  // namespace florn::infrastructure::storage
