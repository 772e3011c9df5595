#pragma once
// The recovery worker's records: `RecoveryOffer` (an abandoned state
// offered for recovery), `RecoveryJob`, `RecoveryOutcome`, `RecoveryRow`
// and the adopted value a recovery choice ends in.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_id.hpp"
#include "application/recovery/recovery_store.hpp"
#include "domain/document/document.hpp"

namespace florn::renderer::window {

using application::documents::PackageLocator;
using application::recovery::RecoveryId;

struct RecoveryOffer {
  // The journalled state as `RecoveryStore::read` gave it.
  application::recovery::RecoveredState state;
  // The saved package the state names, opened; none when it names none or
  // it could not be opened.
  std::optional<application::documents::OpenedDocument> saved;
  // The saved package's modification time, when known.
  std::optional<std::uint64_t> saved_at_millis;
};

struct RecoveryRow {
  RecoveryId recovery;
  std::string name;
  std::optional<PackageLocator> locator;
  std::uint64_t scenes = 0;
  std::uint64_t written_at_millis = 0;
  std::optional<std::uint64_t> saved_at_millis;
  // `saved_at_millis` is known and later than `written_at_millis`.
  bool stale = false;
  bool operator==(const RecoveryRow&) const = default;
};

// What a recovery choice installs; `unsaved` is set when recovered work
// was adopted, clear when the saved package was opened instead.
struct AdoptedRecovery {
  domain::Document document;
  std::optional<PackageLocator> locator;
  std::shared_ptr<const application::assets::AssetSource> assets;
  bool unsaved = false;
};

// A recovery state read for adoption by a control request.
struct CheckedRecovery {
  application::recovery::RecoveredState state;
  std::shared_ptr<const application::assets::AssetSource> assets;
};

struct RecoveryJob {
  struct Record {
    domain::Document document;
    std::optional<PackageLocator> locator;
    std::shared_ptr<const application::assets::AssetSource> assets;
    // The saved package's full path, when known.
    std::optional<std::string> origin;
  };
  struct Release {};
  struct List {};
  struct Adopt {
    RecoveryOffer offer;
    bool detached = false;
  };
  struct Check {
    RecoveryId id;
    bool detached = false;
  };
  struct Discard {
    RecoveryId id;
  };
  using Kind = std::variant<Record, Release, List, Adopt, Check, Discard>;
  Kind kind;
  std::shared_ptr<const application::recovery::RecoveryStore> store;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::uint64_t token = 0;
};

struct RecoveryOutcome {
  struct Adopted {
    std::expected<AdoptedRecovery, std::string> result;
  };
  // For `Record` and `Release`.
  struct Done {
    std::expected<void, std::string> result;
  };
  struct Listed {
    std::expected<std::vector<RecoveryRow>, std::string> result;
  };
  struct Checked {
    std::expected<CheckedRecovery, std::string> result;
  };
  struct Discarded {
    std::expected<void, std::string> result;
  };
  using Kind = std::variant<Adopted, Done, Listed, Checked, Discarded>;
  Kind kind;
};

// `UserEvent::Recovery`: the outcome and the token of the job it answers.
struct RecoveryEvent {
  RecoveryOutcome outcome;
  std::uint64_t token = 0;
};

}  // namespace florn::renderer::window
