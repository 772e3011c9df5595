#pragma once
// The persistence worker's records: `PersistenceJob` (import, prepare,
// commit, abort, open) and the `PersistenceOutcome` posted back for it.
// `ZqvImportRequest` is what an outside-tool import needs; the welcome
// worker's import job carries the same.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store.hpp"
#include "application/zqv/zqv_importer.hpp"
#include "domain/document/document.hpp"
#include "editor/events/operation_context.hpp"

namespace florn::renderer::window {

using application::documents::PackageLocator;

// The most a source file or one referenced image may hold (32 MiB).
inline constexpr std::uint64_t kZqvReadLimit = 33554432;
// The most all images of one import may hold together (256 MiB).
inline constexpr std::uint64_t kZqvImageBudget = 268435456;

// What one outside-tool import may read.
struct ZqvImportLimits {
  // The source file, and each image on its own.
  std::uint64_t read = kZqvReadLimit;
  // All images together.
  std::uint64_t images = kZqvImageBudget;
};

// An outside-tool (".zqv") document to import from an approved root.
struct ZqvImportRequest {
  PackageLocator source;
  std::shared_ptr<const application::zqv::ZqvImporter> importer;
  std::shared_ptr<const application::assets::AssetImportSource> import_source;
  std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces;
  ZqvImportLimits limits{};
};

// A finished outside-tool import: the new document, the workspace holding
// its image assets and the import's warnings in the importer's order.
struct ZqvImported {
  domain::Document document;
  std::shared_ptr<const application::assets::AssetWorkspace> workspace;
  std::vector<application::zqv::ZqvWarning> warnings;
};

struct PersistenceJob {
  struct Import {
    ZqvImportRequest request;
  };
  struct Prepare {
    PackageLocator target;
    domain::Document document;
    std::shared_ptr<const application::assets::AssetSource> assets;
    bool overwrite = false;
    // A save into the document's own package refuses an asset it cannot
    // read; one to another place leaves it out.
    application::documents::UnreadableAssets unreadable = application::documents::UnreadableAssets::Refuse;
  };
  struct Commit {
    PackageLocator target;
    std::unique_ptr<application::documents::PreparedSave> prepared;
  };
  struct Abort {
    PackageLocator target;
    std::unique_ptr<application::documents::PreparedSave> prepared;
  };
  struct Open {
    PackageLocator locator;
  };
  using Kind = std::variant<Import, Prepare, Commit, Abort, Open>;
  Kind kind;
  std::shared_ptr<const application::documents::DocumentStore> store;
  std::uint64_t operation = 0;
  OperationContext context;
};

struct PersistenceOutcome {
  struct Prepared {
    std::expected<std::unique_ptr<application::documents::PreparedSave>, application::documents::DocumentStoreError>
        result;
  };
  // A prepare job stopped before staging.
  struct Refused {
    std::string message;
  };
  struct Committed {
    std::expected<std::shared_ptr<const application::assets::AssetSource>,
                  application::documents::DocumentStoreError>
        result;
    // What the saved package goes without (`PreparedSave::left_out_assets`).
    std::vector<application::documents::LeftOutAsset> left_out = {};
  };
  struct Aborted {};
  struct Opened {
    std::expected<application::documents::OpenedDocument, application::documents::DocumentStoreError> result;
  };
  struct Imported {
    std::expected<ZqvImported, std::string> result;
  };
  // The job ended in an exception; whatever it did is unknown.
  struct Panicked {};
  using Kind = std::variant<Prepared, Refused, Committed, Aborted, Opened, Imported, Panicked>;
  Kind kind;
};

// `UserEvent::Persistence`: the outcome with the identity of its job.
struct PersistenceEvent {
  PersistenceOutcome outcome;
  PackageLocator locator;
  std::uint64_t operation = 0;
  OperationContext context;
  std::shared_ptr<const application::documents::DocumentStore> store;
};

}  // namespace florn::renderer::window
