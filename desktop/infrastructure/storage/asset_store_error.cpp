#include "infrastructure/storage/asset_store_error.hpp"

#include <fmt/format.h>

#include "base/text/quoted.hpp"

namespace florn::infrastructure::storage {

namespace {

struct MessageOf {
  std::string operator()(const AssetStoreError::Prepare& e) const {
    return fmt::format("the package at {} could not be prepared to hold assets: {}", base::quoted_path(e.package.native()),
                       e.error.message());
  }
  std::string operator()(const AssetStoreError::Missing& e) const {
    return fmt::format("no asset `{}` is in this package", e.id.to_string());
  }
  std::string operator()(const AssetStoreError::Read& e) const {
    return fmt::format("the asset `{}` could not be read: {}", e.id.to_string(), e.error.message());
  }
  std::string operator()(const AssetStoreError::TooLarge& e) const {
    return fmt::format("the asset `{}` exceeds the {}-byte read limit", e.id.to_string(), e.limit);
  }
  std::string operator()(const AssetStoreError::Write& e) const {
    return fmt::format("the asset `{}` could not be written: {}", e.id.to_string(), e.error.message());
  }
  std::string operator()(const AssetStoreError::Mismatch& e) const {
    return fmt::format("the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked for",
                       e.stored.to_string(), e.actual.to_string());
  }
};

}  // namespace

std::string AssetStoreError::message() const { return std::visit(MessageOf{}, kind); }

}  // namespace florn::infrastructure::storage
