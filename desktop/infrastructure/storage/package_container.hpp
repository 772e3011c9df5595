#pragma once
// `PackageContainer`: a package's named entries ("document.json", the scene
// files under "scenes/", the assets under "assets/") behind one interface:
// bounded reads, writes kept pending until the container's commit, listing
// by prefix and an existence test. `DirectoryContainer` is the package
// folder form; every access goes through the descriptor layer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error/error.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

// The default bound of one entry's read: 512 MiB.
inline constexpr std::uint64_t kPackageEntryReadLimit = 536870912;

// Refuses an empty name, a backslash or NUL, and an empty, "." or ".."
// segment with the invalid-input error "invalid package entry path".
[[nodiscard]] base::Result<void, IoError> validate_entry_name(std::string_view name);

// A copy of `bytes`, or the file-too-large error "package entry exceeds
// read limit" when they are longer than `limit`.
[[nodiscard]] base::Result<std::string, IoError> copy_within_limit(std::string_view bytes, std::uint64_t limit);

struct EntryParent {
  OwnedFd folder;
  std::string name;
};
// The folder holding `entry` below `folder`, and the entry's last name;
// with `create` each missing folder on the way is made (mode 0777 before
// the file-creation mask). A link on the way is never followed.
[[nodiscard]] base::Result<EntryParent, IoError> open_entry_parent(int folder, std::string_view entry, bool create);

// The writes a container keeps until its commit, by entry name.
class PendingEntries {
 public:
  // Checks the name and keeps a copy, replacing an earlier write of it.
  [[nodiscard]] base::Result<void, IoError> put(std::string_view name, std::string_view bytes);
  const std::string* find(std::string_view name) const;
  // `stored` and the pending names that begin with `prefix`, sorted, once each.
  std::vector<std::string> listing(std::vector<std::string> stored, std::string_view prefix) const;
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  std::map<std::string, std::string, std::less<>>& entries() { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

class PackageContainer {
 public:
  virtual ~PackageContainer() = default;
  virtual std::string debug() const = 0;
  // `read_bounded` with the default bound.
  base::Result<std::string, IoError> read(std::string_view name) const {
    return read_bounded(name, kPackageEntryReadLimit);
  }
  virtual base::Result<std::string, IoError> read_bounded(std::string_view name, std::uint64_t limit) const = 0;
  // Keeps a copy of the bytes as a pending write; nothing reaches the disk.
  virtual base::Result<void, IoError> write(std::string_view name, std::string_view bytes) = 0;
  // Stored regular entries and pending writes beginning with `prefix`,
  // sorted, without repeats.
  virtual std::vector<std::string> list(std::string_view prefix) const = 0;
  virtual bool exists(std::string_view name) const = 0;
};

class DirectoryContainer final : public PackageContainer {
 public:
  // A container over a duplicate of `folder`; the caller keeps its handle.
  [[nodiscard]] static base::Result<DirectoryContainer, IoError> open(int folder);

  std::string debug() const override;
  base::Result<std::string, IoError> read_bounded(std::string_view name, std::uint64_t limit) const override;
  base::Result<void, IoError> write(std::string_view name, std::string_view bytes) override;
  std::vector<std::string> list(std::string_view prefix) const override;
  bool exists(std::string_view name) const override;

  // Writes every pending entry into its place, "document.json" last, each
  // through a pending file and a rename. When one fails, the entries already
  // written get their previous bytes back (new ones are removed) in reverse.
  [[nodiscard]] base::Result<void, IoError> commit() &&;

  int root() const { return root_->get(); }

 private:
  explicit DirectoryContainer(std::shared_ptr<OwnedFd> root) : root_(std::move(root)) {}

  std::shared_ptr<OwnedFd> root_;
  PendingEntries pending_;
};

}  // namespace florn::infrastructure::storage
