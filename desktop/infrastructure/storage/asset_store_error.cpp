#include "infrastructure/storage/asset_store_error.hpp"

#include <fmt/format.h>

#include "base/text/quoted.hpp"

namespace florn::infrastructure::storage {

std::string AssetStoreErrorCases::Prepare::message() const {
  return fmt::format("the package at {} could not be prepared to hold assets: {}",
                     base::quoted_path(package.native()), error.message());
}

std::string AssetStoreErrorCases::Missing::message() const {
  return fmt::format("no asset `{}` is in this package", id.to_string());
}

std::string AssetStoreErrorCases::Read::message() const {
  return fmt::format("the asset `{}` could not be read: {}", id.to_string(), error.message());
}

std::string AssetStoreErrorCases::TooLarge::message() const {
  return fmt::format("the asset `{}` exceeds the {}-byte read limit", id.to_string(), limit);
}

std::string AssetStoreErrorCases::Write::message() const {
  return fmt::format("the asset `{}` could not be written: {}", id.to_string(), error.message());
}

std::string AssetStoreErrorCases::Mismatch::message() const {
  return fmt::format(
      "the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked "
      "for",
      stored.to_string(), actual.to_string());
}

}  // namespace florn::infrastructure::storage
