#pragma once
// Staged saves. A save writes the whole package into a private staging
// folder beside the target; the commit takes the save lock of the parent
// folder, checks that nobody changed the target since the save was
// prepared, loads the staged package back as a reader would, and only then
// copies its entries into the target (a zip file stays a zip file). The
// staging folder is removed whatever the outcome; one whose process was
// killed is removed by a later commit in the same folder, and the pending
// files a killed commit left inside a package folder by its next commit or
// open.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application/documents/document_store.hpp"
#include "infrastructure/storage/created_parents.hpp"
#include "infrastructure/storage/document_package.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"

namespace florn::infrastructure::storage {

inline constexpr std::string_view kSaveLockName = ".florn-save.lock";

// The files a save writes, checked: the schema version, structural
// validation and the 64 MiB write limit, which compact files must meet
// where pretty ones pass it. Errors name `path`.
[[nodiscard]] base::Result<std::vector<PackageFile>, DocumentPackageError> files_for_save(
    const domain::Document& document, const std::filesystem::path& path);
// Writes the document's files into `package`: refused before anything is
// written when the document is not valid or its files exceed 64 MiB even
// written compact.
[[nodiscard]] base::Result<void, DocumentPackageError> save_document(const DocumentPackage& package,
                                                                     const domain::Document& document);

struct StagingFolder {
  std::string name;
  OwnedFd folder;
  // The writer's claim on the folder: while it is open, no sweep removes it.
  OwnedFd lock;
};
// A fresh folder ".florn-save-stage-<pid>-<32 hex>" of mode 0700 in `parent`,
// claimed by this process through a locked lock file inside it.
[[nodiscard]] base::Result<StagingFolder, IoError> reserve_save_staging(int parent);

// Opens ".florn-save.lock" in `parent` and holds an exclusive lock on it
// until the handle is closed; waits for another holder without a time-out.
[[nodiscard]] base::Result<OwnedFd, IoError> take_save_lock(int parent);

// Under the save lock of `parent`: finishes the marked copies of folder
// commits whose process died, then removes their staging folders.
void finish_interrupted_commits(int parent);

// Under the save lock of `parent`: removes what saves killed there left
// behind. A staging folder goes when its writer's lock file is there and
// nobody holds it, unless a commit marked it (`finish_interrupted_commits`
// keeps those when it cannot finish them). A pending zip file goes when
// nobody holds it: zip rewrites run under the save lock, so any seen here
// was left by a writer that died. Folders without a lock file are kept.
void remove_abandoned_saves(int parent);

// Under the save lock of the parent of the package folder `package`:
// removes, at any depth, the pending files (`is_pending_name`) of writes
// whose process died before their rename, full or cut short. Every write
// into a package folder runs under that lock, so none seen here is still
// being written. Other files, and folders of any name, stay.
void remove_abandoned_pending_files(int package);

class PreparedPackageSave final : public application::documents::PreparedSave {
 public:
  PreparedPackageSave(std::shared_ptr<OwnedFd> parent, std::string package_name, std::string staging_name,
                      OwnedFd staging_lock, std::filesystem::path display_path, CreatedParents created_parents,
                      ContentDigest expected, std::shared_ptr<ObservedDigests> observed,
                      std::vector<domain::AssetId> assets = {},
                      std::vector<application::documents::LeftOutAsset> left_out = {});
  ~PreparedPackageSave() override;

  std::string debug_description() const override;
  const std::vector<application::documents::LeftOutAsset>& left_out_assets() const override { return left_out_; }
  [[nodiscard]] base::Result<void, application::documents::DocumentStoreError> commit() && override;
  [[nodiscard]] base::Result<std::shared_ptr<const application::assets::AssetSource>,
                              application::documents::DocumentStoreError>
  commit_with_assets() && override;
  void abort() && override;

  const std::string& staging_name() const { return staging_name_; }

 private:
  [[nodiscard]] base::Result<void, application::documents::DocumentStoreError> commit_prepared_save();
  void remove_staging();

  std::shared_ptr<OwnedFd> parent_;
  std::string package_name_;
  std::string staging_name_;
  OwnedFd staging_lock_;
  std::filesystem::path display_path_;
  bool staging_live_ = true;
  CreatedParents created_parents_;
  ContentDigest expected_;
  std::shared_ptr<ObservedDigests> observed_;
  // The assets staged, each checked again by the commit.
  std::vector<domain::AssetId> assets_;
  std::vector<application::documents::LeftOutAsset> left_out_;
};

// Checks the target and the document and stages the whole package beside
// the target; folders missing on the way are created with mode 0700. A
// referenced asset whose bytes cannot be had refuses the save, or, with
// `UnreadableAssets::LeaveOut`, is left out of the staged package and named
// by its `left_out_assets`.
[[nodiscard]] base::Result<std::unique_ptr<PreparedPackageSave>, application::documents::DocumentStoreError>
prepare_package_save(const ScopedPackageStore& store, const application::documents::PackageLocator& locator,
                     const domain::Document& document,
                     std::shared_ptr<const application::assets::AssetSource> assets = nullptr,
                     application::documents::UnreadableAssets unreadable =
                         application::documents::UnreadableAssets::Refuse);

}  // namespace florn::infrastructure::storage
