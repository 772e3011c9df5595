#pragma once
// `AssetStore`: the content-addressed "assets" folder of one package (a
// package folder, a workspace or the recovery folder) or the "assets/"
// entries of a zip package. Every load is bounded and checked again against
// the id it is stored under; inserts store bytes under their BLAKE3 id.
// Immutable after construction and safe to share between threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "application/assets/asset_source.hpp"
#include "infrastructure/storage/asset_store_error.hpp"
#include "infrastructure/storage/owned_fd.hpp"

namespace florn::infrastructure::storage {

class DocumentPackage;

// What `insert` accepts at most (512 MiB).
inline constexpr std::uint64_t kAssetInsertLimit = 536870912;

class AssetStore final : public application::assets::AssetSource {
 public:
  // The writable folder form: "assets" is created in `package` when
  // missing (mode 0777 before the file-creation mask) and opened without
  // following a link; any failure is `Prepare` naming `package_path`.
  [[nodiscard]] static base::Result<AssetStore, AssetStoreError> open(int package,
                                                                      const std::filesystem::path& package_path);
  // As `open` without creating: a package without "assets" gives a store
  // that holds nothing and refuses inserts.
  [[nodiscard]] static base::Result<AssetStore, AssetStoreError> read_only(int package,
                                                                           const std::filesystem::path& package_path);
  // The zip form over `zip_name` in `folder`; only the handle is
  // duplicated, nothing in the archive is read yet.
  [[nodiscard]] static base::Result<AssetStore, AssetStoreError> in_zip(int folder, std::string zip_name,
                                                                        const std::filesystem::path& package_path);
  // The store of an opened package, read-only for a folder package.
  [[nodiscard]] static base::Result<AssetStore, AssetStoreError> of_package(const DocumentPackage& package);

  // The package path joined with "assets".
  const std::filesystem::path& display_path() const { return display_path_; }

  // The bytes of `id`, at most `limit` of them, checked against `id`.
  [[nodiscard]] base::Result<application::assets::Bytes, AssetStoreError> load_stored(const domain::AssetId& id,
                                                                                      std::uint64_t limit) const;
  // Stores `bytes` under their id (the same bytes again replace themselves)
  // and gives the id. A zip package is rewritten under its save lock.
  [[nodiscard]] base::Result<domain::AssetId, AssetStoreError> insert(std::span<const std::uint8_t> bytes) const;

  // The asset source port.
  std::string debug_description() const override;
  [[nodiscard]] base::Result<application::assets::Bytes, application::assets::AssetError> load(
      const domain::AssetId& id) const override;
  [[nodiscard]] base::Result<application::assets::Bytes, application::assets::AssetError> load_bounded(
      const domain::AssetId& id, std::uint64_t limit) const override;

 private:
  struct ZipForm {
    std::shared_ptr<OwnedFd> folder;
    std::string name;
  };
  AssetStore(std::filesystem::path display_path, std::optional<ZipForm> zip, std::shared_ptr<OwnedFd> assets)
      : display_path_(std::move(display_path)), zip_(std::move(zip)), assets_(std::move(assets)) {}

  std::filesystem::path display_path_;
  std::optional<ZipForm> zip_;
  std::shared_ptr<OwnedFd> assets_;
};

// The asset port's refusal for a store error: missing, too large and
// mismatch keep their kind; the rest is a read failure of `id` whose reason
// is the store error's whole message.
application::assets::AssetError asset_error_from_store(const domain::AssetId& id, const AssetStoreError& error);

// The entry name of an asset in a package: "assets/" + the id.
std::string asset_entry_name(const domain::AssetId& id);

}  // namespace florn::infrastructure::storage
