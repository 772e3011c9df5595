/*
 * Loads assets by id from a package and hashes what was read before handing it out. Each load
 * opens the container anew, and container failures are translated into asset errors that carry the
 * id.
 */
#include "infrastructure/storage/package_assets.hpp"

#include <fmt/format.h>

namespace florn::infrastructure::storage {

using application::assets::AssetError;
using application::assets::AssetErrorCases;
using application::assets::Bytes;

std::string asset_entry_name(const domain::AssetId& id) { return fmt::format("assets/{}", id); }

std::string PackageAssets::debug_description() const {
  return "PackageAssets { package: " + package_.display_path().string() + " }";
}

base::Result<Bytes, AssetError> PackageAssets::load(const domain::AssetId& id) const {
  return load_bounded(id, application::assets::kDefaultAssetReadLimit);
}

base::Result<Bytes, AssetError> PackageAssets::load_bounded(const domain::AssetId& id, std::uint64_t limit) const {
  auto container = package_.open_container();
  if (!container) return std::unexpected(AssetErrorCases::Read{id, container.error().message()});
  auto bytes = (*container)->read_bounded(asset_entry_name(id), limit);
  if (!bytes) {
    // Only a missing entry and an exceeded limit have their own cases; other failures, such as a
    // denied permission, become Read with the container's message.
    switch (bytes.error().kind) {
      case IoError::Kind::NotFound: return std::unexpected(AssetErrorCases::Missing{id});
      case IoError::Kind::FileTooLarge: return std::unexpected(AssetErrorCases::TooLarge{id, limit});
      default: return std::unexpected(AssetErrorCases::Read{id, bytes.error().message()});
    }
  }
  Bytes out(bytes->begin(), bytes->end());
  // The id is derived from the content, so altered bytes give a different id and are refused, with
  // both ids reported.
  const auto actual = domain::AssetId::from_content(out);
  if (actual != id) return std::unexpected(AssetErrorCases::Mismatch{id, actual});
  return out;
}

}  // namespace florn::infrastructure::storage
