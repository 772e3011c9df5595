#pragma once
// `ScopedPackageStore`: documents inside the approved project roots. It
// keeps one open handle per root and reaches every package through those
// handles, folder by folder, never following a symbolic link, so a package
// path can never leave its root. It also keeps the content digest this
// process last saw of each package, which a save compares against.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "application/documents/document_store.hpp"
#include "application/exports/png_export_store.hpp"
#include "base/error/error_family.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/io_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

struct ScopedPackageStoreErrorCases {
  struct TooManyRoots {
    std::string message() const { return "too many approved project roots"; }
    bool operator==(const TooManyRoots&) const = default;
  };
  struct Root {
    std::filesystem::path path;
    IoError error;
    std::string message() const;
    bool operator==(const Root&) const = default;
  };
  using Variant = std::variant<TooManyRoots, Root>;
};

class ScopedPackageStoreError : public base::ErrorVariant<ScopedPackageStoreErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The digests this process last saw, by package display path; shared by the
// store and the saves it prepares.
class ObservedDigests {
 public:
  std::optional<ContentDigest> find(const std::filesystem::path& path) const;
  void set(const std::filesystem::path& path, ContentDigest digest);

 private:
  mutable std::shared_mutex lock_;
  std::map<std::filesystem::path, ContentDigest> digests_;
};

// Two digests match when both are absent or both hold the same bytes.
inline bool digests_match(const ContentDigest& a, const ContentDigest& b) { return a == b; }

inline constexpr std::string_view kSaveConflictText =
    "SaveConflict: this document changed in another window; reopen it or save to another path";
// The same refusal when nothing stands where the package was: no window
// changed it, and reopening it cannot work.
inline constexpr std::string_view kPackageGoneText =
    "SaveConflict: this document changed in another window; reopen it or save to another path; no window changed "
    "it: the package was deleted or moved since it was opened, so save to another path";

// The same refusal when a file the package's document names is gone
// (`file`, below the package): what stands there is not the package opened.
[[nodiscard]] std::string package_part_gone_text(const std::filesystem::path& file);

// The refusal of a save whose destination now holds `current` where another
// package (or none) was seen: `kPackageGoneText` when nothing is there.
[[nodiscard]] inline std::string_view save_conflict_text(const ContentDigest& current) {
  return current ? kSaveConflictText : kPackageGoneText;
}

// The components of a package path below its root, or `Unusable` naming
// `display_path`.
[[nodiscard]] base::Result<std::vector<std::string>, application::documents::DocumentStoreError>
validate_package_path(std::string_view relative, const std::filesystem::path& display_path);

// The asset store of an opened package as a shared source.
[[nodiscard]] base::Result<std::shared_ptr<const application::assets::AssetSource>,
                           application::documents::DocumentStoreError>
package_asset_source(const DocumentPackage& package);

// The store's refusal for a failure met while resolving a package.
application::documents::DocumentStoreError package_open_error(const std::filesystem::path& display_path,
                                                              const IoError& error);

class ScopedPackageStore final : public application::documents::DocumentStore,
                                 public application::assets::AssetImportSource,
                                 public application::assets::AssetWorkspaceFactory,
                                 public application::exports::PngExportStore {
 public:
  struct RootEntry {
    std::string display_name;
    std::filesystem::path path;
    application::documents::ProjectRootId id;
    std::shared_ptr<OwnedFd> folder;
  };

  [[nodiscard]] static base::Result<std::shared_ptr<ScopedPackageStore>, ScopedPackageStoreError> open(
      const std::vector<std::filesystem::path>& roots);

  // The document store port.
  std::string debug_description() const override;
  std::vector<application::documents::ProjectRoot> roots() const override;
  [[nodiscard]] base::Result<std::unique_ptr<application::documents::PreparedSave>,
                              application::documents::DocumentStoreError>
  prepare_save(const application::documents::PackageLocator& locator, const domain::Document& document,
               std::shared_ptr<const application::assets::AssetSource> assets,
               application::documents::UnreadableAssets unreadable =
                   application::documents::UnreadableAssets::Refuse) const override;
  [[nodiscard]] base::Result<void, application::documents::DocumentStoreError> save(
      const application::documents::PackageLocator& locator, const domain::Document& document,
      std::shared_ptr<const application::assets::AssetSource> assets) const override;
  [[nodiscard]] base::Result<std::optional<application::documents::InspectedPackage>,
                              application::documents::DocumentStoreError>
  inspect(const application::documents::PackageLocator& locator) const override;
  [[nodiscard]] base::Result<application::documents::OpenedDocument, application::documents::DocumentStoreError> open(
      const application::documents::PackageLocator& locator) const override;

  // The workspace factory port: a new `TemporaryAssetWorkspace`.
  [[nodiscard]] base::Result<std::shared_ptr<const application::assets::AssetWorkspace>,
                              application::assets::AssetWorkspaceError>
  create_workspace() const override;

  // The export port.
  [[nodiscard]] base::Result<std::unique_ptr<application::exports::PreparedPngExport>,
                              application::exports::ExportError>
  prepare_html(const application::exports::ExportLocator& locator,
               const application::exports::HtmlFiles& html) const override;
  [[nodiscard]] base::Result<std::unique_ptr<application::exports::PreparedPngExport>,
                              application::exports::ExportError>
  prepare_pdf(const application::exports::ExportLocator& locator, const application::exports::PdfFile& pdf,
              bool overwrite) const override;
  [[nodiscard]] base::Result<std::unique_ptr<application::exports::PreparedPngExport>,
                              application::exports::ExportError>
  prepare_raster(const application::exports::ExportLocator& locator, const application::images::DecodedImage& image,
                 bool overwrite) const override;
  [[nodiscard]] base::Result<std::unique_ptr<application::exports::PreparedPngExport>,
                              application::exports::ExportError>
  prepare_png(const application::exports::ExportLocator& locator, const application::images::DecodedImage& image,
              bool overwrite) const override;
  [[nodiscard]] base::Result<application::exports::ExportArtifact, application::exports::ExportError> export_png(
      const application::exports::ExportLocator& locator, const application::images::DecodedImage& image,
      bool overwrite) const override;

  // The import source port: the regular file at `relative` below `root`,
  // at most `limit` bytes.
  [[nodiscard]] base::Result<application::assets::Bytes, application::assets::AssetImportError> read_bounded(
      application::documents::ProjectRootId root, std::string_view relative, std::uint64_t limit) const override;

  [[nodiscard]] base::Result<RootEntry, application::documents::DocumentStoreError> root(
      const application::documents::PackageLocator& locator) const;
  std::optional<std::pair<std::shared_ptr<OwnedFd>, std::filesystem::path>> root_handle(
      application::documents::ProjectRootId id) const;
  std::filesystem::path display_path(const application::documents::PackageLocator& locator) const;

  // The package at `locator`, read-only: a regular file is a zip package,
  // anything else is opened as a folder.
  // `parent`, when given, receives the handle of the folder holding it.
  [[nodiscard]] base::Result<DocumentPackage, application::documents::DocumentStoreError> open_package(
      const application::documents::PackageLocator& locator, OwnedFd* parent = nullptr) const;

  // The document at `locator`, its digest remembered; refused when the
  // package changed while it was read.
  [[nodiscard]] base::Result<domain::Document, application::documents::DocumentStoreError> open_document(
      const application::documents::PackageLocator& locator) const;

  const std::shared_ptr<ObservedDigests>& observed() const { return observed_; }

  // Approves the folder at the absolute `path` as a root: a root with an
  // equal path gets the new handle and keeps its id; a new one gets the
  // largest id plus one. Refused with the root-open or too-many text.
  [[nodiscard]] base::Result<application::documents::ProjectRoot, std::string> approve_root(
      const std::filesystem::path& path);

  // The locator of the absolute `path` in the first approved root (by id)
  // that holds it, whose path still names the folder of its handle and
  // below which the rest is normal UTF-8 components; else `Unavailable`.
  [[nodiscard]] base::Result<application::documents::PackageLocator, application::documents::DocumentStoreError>
  locate(const std::filesystem::path& path) const;

 private:
  // Stages `bytes` beside the destination of `locator`.
  [[nodiscard]] base::Result<std::unique_ptr<application::exports::PreparedPngExport>,
                              application::exports::ExportError>
  prepare_file_export(const application::exports::ExportLocator& locator, std::span<const std::uint8_t> bytes,
                      std::uint32_t width, std::uint32_t height, bool overwrite) const;

  mutable std::shared_mutex roots_lock_;
  std::map<application::documents::ProjectRootId, RootEntry> roots_;
  std::shared_ptr<ObservedDigests> observed_ = std::make_shared<ObservedDigests>();
};

}  // namespace florn::infrastructure::storage
