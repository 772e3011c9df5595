#pragma once
// `LocalWelcomeAccess`: the welcome window's access to storage: the recent
// projects kept in "recent-projects.json" (a compact JSON array of absolute
// package paths, most recent first, guarded across editors by the lock file
// "recent-projects.lock" beside it), granting folders as approved roots,
// and opening and creating projects through the package store.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "application/welcome/welcome_access.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::welcome {

// What is read of the recent list at most (16 MiB).
inline constexpr std::uint64_t kRecentListReadLimit = 16777216;

// The paths of the list at `file` in file order; a missing file is an
// empty list; any other failure is "Recent projects could not be read: "
// and the reason.
[[nodiscard]] base::Result<std::vector<std::string>, std::string> read_recent_list(const std::filesystem::path& file);

class LocalWelcomeAccess final : public application::welcome::WelcomeAccess {
 public:
  LocalWelcomeAccess(std::shared_ptr<storage::ScopedPackageStore> store, std::filesystem::path recent_file)
      : store_(std::move(store)), recent_file_(std::move(recent_file)) {}

  std::string debug_description() const override;
  [[nodiscard]] base::Result<std::vector<application::welcome::RecentProject>, std::string> recents() const override;
  [[nodiscard]] base::Result<application::documents::ProjectRoot, std::string> grant(
      const std::filesystem::path& folder) const override;
  [[nodiscard]] base::Result<application::welcome::OpenedProject, application::documents::DocumentStoreError> open(
      const std::filesystem::path& package) const override;
  [[nodiscard]] base::Result<application::welcome::OpenedProject, std::string> create(
      const std::filesystem::path& folder, std::string_view name) const override;

 private:
  // Puts `package` first in the list, under the in-process lock and the
  // lock file; the reason text on failure.
  [[nodiscard]] base::Result<void, std::string> remember(const std::filesystem::path& package) const;

  std::shared_ptr<storage::ScopedPackageStore> store_;
  std::filesystem::path recent_file_;
  mutable std::mutex lock_;
};

}  // namespace florn::infrastructure::welcome
