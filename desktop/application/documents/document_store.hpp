#pragma once
// The document ports: `DocumentStore` keeps documents as `.florn` packages
// inside the approved project roots; `PreparedSave` is one staged save,
// finished by exactly one commit or abort. Start at `DocumentStore`.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/documents/document_store_error.hpp"
#include "application/documents/project_root_id.hpp"
#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"

namespace florn::application::documents {

// One approved project root.
struct ProjectRoot {
  ProjectRootId id;
  std::string display_name;
  std::filesystem::path display_path;
  bool operator==(const ProjectRoot&) const = default;
};

// Where a package lies: `relative` is "/"-separated below the root, empty
// for the root itself.
struct PackageLocator {
  ProjectRootId root;
  std::string relative;
  auto operator<=>(const PackageLocator&) const = default;
};

// What `inspect` finds at a place.
struct InspectedPackage {
  std::chrono::system_clock::time_point modified;  // of its "document.json"
  std::optional<domain::DocumentId> document;       // as its envelope states it
  std::shared_ptr<const assets::AssetSource> assets;
};

struct OpenedDocument {
  domain::Document document;
  std::shared_ptr<const assets::AssetSource> assets;
};

// What a save does with an asset the document uses whose bytes cannot be
// had: none is stored, the stored ones are damaged or hash to another id.
enum class UnreadableAssets {
  // The save is refused, naming the first such asset.
  Refuse,
  // The package is written without them; the document keeps its
  // references, which a reader finds missing.
  LeaveOut,
};

// An asset a save left out, with the refusal its bytes met.
struct LeftOutAsset {
  domain::AssetId id;
  std::string reason;
  bool operator==(const LeftOutAsset&) const = default;
};

// A staged save. Owned by one caller; `commit`, `commit_with_assets` or
// `abort` finishes it, and an implementation whose object is destroyed
// unfinished aborts it.
class PreparedSave {
 public:
  PreparedSave(const PreparedSave&) = delete;
  PreparedSave& operator=(const PreparedSave&) = delete;
  virtual ~PreparedSave() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The referenced assets the staged package goes without, in ascending
  // id order; empty unless it was prepared with `UnreadableAssets::LeaveOut`.
  [[nodiscard]] virtual const std::vector<LeftOutAsset>& left_out_assets() const = 0;
  // Replaces the package under the store's save lock; the staging area is
  // removed whatever the outcome.
  [[nodiscard]] virtual base::Result<void, DocumentStoreError> commit() && = 0;
  // As `commit`, answering a source over the committed package's assets.
  [[nodiscard]] virtual base::Result<std::shared_ptr<const assets::AssetSource>, DocumentStoreError>
  commit_with_assets() && = 0;
  // Removes the staging area; never refuses.
  virtual void abort() && = 0;

 protected:
  PreparedSave() = default;
};

class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  [[nodiscard]] virtual std::string debug_description() const = 0;
  // The approved roots in ascending id order; empty when there are none.
  [[nodiscard]] virtual std::vector<ProjectRoot> roots() const = 0;
  // Checks the document and stages the whole package beside the target,
  // with every referenced asset taken from `assets` (or from the package's
  // own store when null). Refused when the target changed since this
  // process opened it, and, unless `unreadable` leaves them out, when an
  // asset's bytes cannot be had or do not match its id.
  [[nodiscard]] virtual base::Result<std::unique_ptr<PreparedSave>, DocumentStoreError> prepare_save(
      const PackageLocator& locator, const domain::Document& document,
      std::shared_ptr<const assets::AssetSource> assets,
      UnreadableAssets unreadable = UnreadableAssets::Refuse) const = 0;
  // `prepare_save` and `commit` in one step.
  [[nodiscard]] virtual base::Result<void, DocumentStoreError> save(
      const PackageLocator& locator, const domain::Document& document,
      std::shared_ptr<const assets::AssetSource> assets) const = 0;
  // Nothing when no package, or none with a "document.json", is there.
  [[nodiscard]] virtual base::Result<std::optional<InspectedPackage>, DocumentStoreError> inspect(
      const PackageLocator& locator) const = 0;
  // `Unavailable`, naming no path, when no document can be reached there
  // (an unknown root, nothing there, a folder without a document, a link);
  // `Read` when the package changed while it was being read.
  [[nodiscard]] virtual base::Result<OpenedDocument, DocumentStoreError> open(const PackageLocator& locator) const = 0;
};

}  // namespace florn::application::documents
