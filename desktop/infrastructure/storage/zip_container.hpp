#pragma once
// `ZipContainer`: a package stored as one zip file, reached through the
// handle of the folder that holds it and the file's name. Reads are bounded
// by the declared size before anything is inflated and by the limit + 1
// while inflating. A commit rewrites the whole archive into an exclusive
// pending file beside it (deflate level 6, every entry dated 1980-01-01 and
// marked as a regular file of mode 0644), syncs it and renames it over the
// archive; a failure leaves the old archive as it was.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "infrastructure/storage/package_container.hpp"

using zip_t = struct zip;

namespace florn::infrastructure::storage {

// A commit's pending file: the prefix, 32 hex digits, the suffix.
inline constexpr std::string_view kZipPendingPrefix = ".florn-zip-";
inline constexpr std::string_view kZipPendingSuffix = ".pending";

class ZipContainer final : public PackageContainer {
 public:
  // Opens `name` in `folder` and reads its central directory; a missing
  // file is an empty archive when `missing_is_empty` is set. An archive
  // with two entries of one name is refused ("duplicate zip entry").
  [[nodiscard]] static base::Result<ZipContainer, IoError> open(int folder, std::string name,
                                                                bool missing_is_empty = false);

  ZipContainer(ZipContainer&&) noexcept;
  ZipContainer& operator=(ZipContainer&&) noexcept;
  ~ZipContainer() override;

  std::string debug() const override;
  base::Result<std::string, IoError> read_bounded(std::string_view name, std::uint64_t limit) const override;
  base::Result<void, IoError> write(std::string_view name, std::string_view bytes) override;
  std::vector<std::string> list(std::string_view prefix) const override;
  bool exists(std::string_view name) const override;

  // Rewrites the archive. The caller holds the save lock of the folder, so
  // a pending file found there by another holder was left by a writer that
  // died; this one also keeps its pending file locked while it lives.
  [[nodiscard]] base::Result<void, IoError> commit() &&;

 private:
  struct Archive;
  ZipContainer(std::shared_ptr<OwnedFd> parent, std::string name, std::unique_ptr<Archive> archive);

  std::shared_ptr<OwnedFd> parent_;
  std::string name_;
  std::unique_ptr<Archive> archive_;
  PendingEntries pending_;
};

}  // namespace florn::infrastructure::storage
