#pragma once
// `RecoveryStore`: the journal of one editor session's unsaved work. The
// session records its document's state as it changes, releases it on a
// clean exit, and lists, reads and discards the states other editors left
// behind. Shared between threads; each operation runs on the caller's.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_error.hpp"
#include "application/recovery/recovery_id.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"

namespace florn::application::recovery {

// What the journal reports of one saved state.
struct RecoverySummary {
  RecoveryId session;
  std::string name;
  std::uint64_t scenes = 0;
  std::chrono::system_clock::time_point written;
  std::optional<documents::PackageLocator> locator;
  std::optional<std::string> origin;
  bool operator==(const RecoverySummary&) const = default;
};

struct RecoveredState {
  domain::Document document;
  RecoverySummary summary;
};

class RecoveryStore {
 public:
  virtual ~RecoveryStore() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // This store's own session.
  [[nodiscard]] virtual RecoveryId session() const = 0;
  // Replaces the session's state; copies no asset and records no origin.
  [[nodiscard]] virtual base::Result<void, RecoveryError> record(
      const domain::Document& document, const std::optional<documents::PackageLocator>& locator) const = 0;
  // `record_with_origin` without an origin.
  [[nodiscard]] virtual base::Result<void, RecoveryError> record_with_assets(
      const domain::Document& document, const std::optional<documents::PackageLocator>& locator,
      std::shared_ptr<const assets::AssetSource> assets) const = 0;
  // Copies every referenced asset from `assets` into the journal, checking
  // each against its id, then writes the state. Without a source, a
  // document referencing any asset is refused with `Write`.
  [[nodiscard]] virtual base::Result<void, RecoveryError> record_with_origin(
      const domain::Document& document, const std::optional<documents::PackageLocator>& locator,
      std::shared_ptr<const assets::AssetSource> assets, const std::optional<std::string>& origin) const = 0;
  // Null when the journal's asset store cannot be opened.
  [[nodiscard]] virtual std::shared_ptr<const assets::AssetSource> assets() const = 0;
  // Removes the session's own state; an absent state counts as removed.
  [[nodiscard]] virtual base::Result<void, RecoveryError> release() const = 0;
  // Every other session's state no running editor owns, in ascending id
  // byte order; unreadable states are skipped.
  [[nodiscard]] virtual base::Result<std::vector<RecoverySummary>, RecoveryError> abandoned() const = 0;
  // Refused with `Read` for a session whose editor still runs, this
  // store's own included.
  [[nodiscard]] virtual base::Result<RecoveredState, RecoveryError> read(const RecoveryId& id) const = 0;
  // Removes an abandoned state; `Missing` when absent.
  [[nodiscard]] virtual base::Result<void, RecoveryError> discard(const RecoveryId& id) const = 0;
};

}  // namespace florn::application::recovery
