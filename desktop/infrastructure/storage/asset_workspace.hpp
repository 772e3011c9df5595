#pragma once
// `TemporaryAssetWorkspace`: a private folder (mode 0700) in the temporary
// folder, named "florn-asset-workspace-" and 6 letters or digits, holding
// the assets of a document that has no package yet in its "assets" folder.
// The folder and everything in it is removed when the workspace goes.

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "application/assets/asset_source.hpp"
#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

class TemporaryAssetWorkspace final : public application::assets::AssetWorkspace {
 public:
  // A new workspace in `temporary` (by default the system's temporary
  // folder); refused with `Create`, leaving nothing behind.
  [[nodiscard]] static base::Result<std::shared_ptr<const TemporaryAssetWorkspace>,
                                    application::assets::AssetWorkspaceError>
  create(const std::filesystem::path& temporary);
  [[nodiscard]] static base::Result<std::shared_ptr<const TemporaryAssetWorkspace>,
                                    application::assets::AssetWorkspaceError>
  create();

  TemporaryAssetWorkspace(const TemporaryAssetWorkspace&) = delete;
  TemporaryAssetWorkspace& operator=(const TemporaryAssetWorkspace&) = delete;
  ~TemporaryAssetWorkspace() override;

  // The workspace folder.
  const std::filesystem::path& path() const { return path_; }
  const AssetStore& store() const { return store_; }

  std::string debug_description() const override;
  [[nodiscard]] base::Result<application::assets::Bytes, application::assets::AssetError> load(
      const domain::AssetId& id) const override;
  [[nodiscard]] base::Result<application::assets::Bytes, application::assets::AssetError> load_bounded(
      const domain::AssetId& id, std::uint64_t limit) const override;
  // The workspace's words for a refused insert: over 512 MiB is `TooLarge`.
  [[nodiscard]] base::Result<domain::AssetId, application::assets::AssetWorkspaceError> insert(
      std::span<const std::uint8_t> bytes) const override;

 private:
  TemporaryAssetWorkspace(OwnedFd parent, std::string name, std::filesystem::path path, AssetStore store)
      : parent_(std::move(parent)), name_(std::move(name)), path_(std::move(path)), store_(std::move(store)) {}

  OwnedFd parent_;
  std::string name_;
  std::filesystem::path path_;
  AssetStore store_;
};

// The workspace port's refusal for a store error.
application::assets::AssetWorkspaceError asset_workspace_error_from_store(const AssetStoreError& error);

}  // namespace florn::infrastructure::storage
