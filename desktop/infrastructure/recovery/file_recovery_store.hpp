#pragma once
// `FileRecoveryStore`: the recovery journal of one editor session in the
// recovery folder. Each session keeps one state file "<id>.recovery.json"
// (compact JSON holding the whole document) and an owner lock file
// ".<id>.owner" that its editor holds while it runs; a state whose lock is
// free belongs to a session that ended without releasing it, and is listed
// as abandoned. Recovered assets share one "assets" folder. The folder is
// used through its handle only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "application/recovery/recovery_store.hpp"
#include "base/error/error_family.hpp"
#include "base/json/value.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::recovery {

// The bound of a state file, written and read (64 MiB plus 64 KiB).
inline constexpr std::uint64_t kRecoveryStateLimit = 67174400;
inline constexpr std::uint32_t kRecoveryFormatVersion = 1;

// Why the journal could not be opened: the path concerned (the folder or
// the owner lock file) and the failure.
struct RecoveryOpenError {
  std::filesystem::path path;
  storage::IoError error;
  std::string message() const;
  bool operator==(const RecoveryOpenError&) const = default;
};

// A state file as read back.
struct RecoveryRecord {
  std::uint32_t format_version = 0;
  base::Uuid session;
  std::string name;
  std::uint64_t scenes = 0;
  std::uint64_t written_at_millis = 0;
  std::optional<std::uint32_t> locator_root;
  std::optional<std::string> locator_relative;
  std::optional<std::filesystem::path> origin;
  json::Value document;
};

// The summary the journal reports of a record of session `id`; the locator
// only when the record has a non-zero root and a relative path. The record
// is one `read_state` gave, whose written time the wall clock can hold.
application::recovery::RecoverySummary summary_from_record(const RecoveryRecord& record,
                                                           const application::recovery::RecoveryId& id);

class FileRecoveryStore final : public application::recovery::RecoveryStore {
 public:
  // Opens (creating it, mode 0700) the recovery folder and takes this
  // session's owner lock without waiting ("another process already owns
  // this recovery session"), then removes the owner files of sessions that
  // left no state and hold no lock. A folder below the temporary folder
  // must belong to this user and be writable by nobody else.
  [[nodiscard]] static base::Result<std::shared_ptr<FileRecoveryStore>, RecoveryOpenError> open_as(
      const std::filesystem::path& folder, const application::recovery::RecoveryId& session);

  const std::filesystem::path& display_path() const { return display_path_; }

  // The journal's routines.
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> write_state(
      const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
      const std::optional<std::string>& origin) const;
  [[nodiscard]] base::Result<RecoveryRecord, application::recovery::RecoveryError> read_state(
      const application::recovery::RecoveryId& id) const;
  // That session's owner lock, taken once without waiting; none when it is
  // held or cannot be opened.
  std::optional<storage::OwnedFd> probe_session_owner(const application::recovery::RecoveryId& id) const;

  // The port.
  std::string debug_description() const override;
  application::recovery::RecoveryId session() const override { return session_; }
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> record(
      const domain::Document& document,
      const std::optional<application::documents::PackageLocator>& locator) const override;
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> record_with_assets(
      const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
      std::shared_ptr<const application::assets::AssetSource> assets) const override;
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> record_with_origin(
      const domain::Document& document, const std::optional<application::documents::PackageLocator>& locator,
      std::shared_ptr<const application::assets::AssetSource> assets,
      const std::optional<std::string>& origin) const override;
  std::shared_ptr<const application::assets::AssetSource> assets() const override;
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> release() const override;
  [[nodiscard]] base::Result<std::vector<application::recovery::RecoverySummary>, application::recovery::RecoveryError>
  abandoned() const override;
  [[nodiscard]] base::Result<application::recovery::RecoveredState, application::recovery::RecoveryError> read(
      const application::recovery::RecoveryId& id) const override;
  [[nodiscard]] base::Result<void, application::recovery::RecoveryError> discard(
      const application::recovery::RecoveryId& id) const override;

 private:
  FileRecoveryStore(storage::OwnedFd directory, std::filesystem::path display_path,
                    application::recovery::RecoveryId session, storage::OwnedFd owner)
      : directory_(std::move(directory)),
        display_path_(std::move(display_path)),
        session_(session),
        owner_(std::move(owner)) {}
  void sweep_orphaned_owners() const;

  storage::OwnedFd directory_;
  std::filesystem::path display_path_;
  application::recovery::RecoveryId session_;
  storage::OwnedFd owner_;
};

}  // namespace florn::infrastructure::recovery
