#pragma once
// `PackageAssets`: the assets of one package ("assets/" + the asset id) as
// an asset source, read through the package's container and checked
// against their ids.

#include <memory>
#include <string>

#include "application/assets/asset_source.hpp"
#include "infrastructure/storage/document_package.hpp"

namespace florn::infrastructure::storage {

class PackageAssets final : public application::assets::AssetSource {
 public:
  explicit PackageAssets(DocumentPackage package) : package_(std::move(package)) {}

  std::string debug_description() const override;
  base::Result<application::assets::Bytes, application::assets::AssetError> load(
      const domain::AssetId& id) const override;
  base::Result<application::assets::Bytes, application::assets::AssetError> load_bounded(
      const domain::AssetId& id, std::uint64_t limit) const override;

 private:
  DocumentPackage package_;
};

// The entry name of an asset in a package.
std::string asset_entry_name(const domain::AssetId& id);

}  // namespace florn::infrastructure::storage
