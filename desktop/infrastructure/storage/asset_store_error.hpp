#pragma once
// `AssetStoreError`: the failures of a package's content-addressed asset
// folder, six alternatives with the values each carries; each alternative's
// `message()` gives the text storage embeds in its own messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "domain/scene/asset_id.hpp"
#include "infrastructure/storage/io_error.hpp"

namespace florn::infrastructure::storage {

struct AssetStoreErrorCases {
  // The package could not be made ready to hold assets.
  struct Prepare {
    std::filesystem::path package;
    IoError error;
    std::string message() const;
    bool operator==(const Prepare&) const = default;
  };
  struct Missing {
    domain::AssetId id;
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    domain::AssetId id;
    IoError error;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  // A bounded read met more than `limit` bytes.
  struct TooLarge {
    domain::AssetId id;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const TooLarge&) const = default;
  };
  struct Write {
    domain::AssetId id;
    IoError error;
    std::string message() const;
    bool operator==(const Write&) const = default;
  };
  // The bytes stored under `stored` hash to `actual`.
  struct Mismatch {
    domain::AssetId stored;
    domain::AssetId actual;
    std::string message() const;
    bool operator==(const Mismatch&) const = default;
  };
  using Variant = std::variant<Prepare, Missing, Read, TooLarge, Write, Mismatch>;
};

class AssetStoreError : public base::ErrorVariant<AssetStoreErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::infrastructure::storage
