/*
 * Words the six store failures, borrowing the asset port's text for four of them, so that Missing,
 * TooLarge and Mismatch read the same before and after translation to the port.
 */
#include "infrastructure/storage/asset_store_error.hpp"

#include "application/assets/asset_error.hpp"
#include "base/text/format.hpp"
#include "base/text/quoted.hpp"

namespace florn::infrastructure::storage {

// What a package's asset folder shares with any asset source is worded as the
// asset port words it.
using AssetPortError = application::assets::AssetError;

std::string AssetStoreErrorCases::Prepare::message() const {
  // The path is quoted from its native bytes, so a quote, a line break or a byte such as 0xFF
  // appears escaped instead of breaking the message.
  return fmt::format("the package at {} could not be prepared to hold assets: {}",
                     base::quoted_path(package.native()), error.message());
}

std::string AssetStoreErrorCases::Missing::message() const {
  return AssetPortError::Missing{id}.message();
}

std::string AssetStoreErrorCases::Read::message() const {
  // The port's Read takes its reason as text, so the kind of the I/O error is lost here.
  return AssetPortError::Read{id, error.message()}.message();
}

std::string AssetStoreErrorCases::TooLarge::message() const {
  return AssetPortError::TooLarge{id, limit}.message();
}

std::string AssetStoreErrorCases::Write::message() const {
  return fmt::format("the asset `{}` could not be written: {}", id.to_string(), error.message());
}

std::string AssetStoreErrorCases::Mismatch::message() const {
  return AssetPortError::Mismatch{stored, actual}.message();
}

}  // namespace florn::infrastructure::storage
