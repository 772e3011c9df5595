#pragma once
// `AssetStoreError`: the failures of a package's content-addressed asset
// folder, six variants with the values each carries; `message()` gives the
// text storage embeds in its own messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "domain/scene/asset_id.hpp"
#include "infrastructure/storage/io_error.hpp"

namespace florn::infrastructure::storage {

struct AssetStoreError {
  // The package could not be made ready to hold assets.
  struct Prepare {
    std::filesystem::path package;
    IoError error;
    bool operator==(const Prepare&) const = default;
  };
  struct Missing {
    domain::AssetId id;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    domain::AssetId id;
    IoError error;
    bool operator==(const Read&) const = default;
  };
  // A bounded read met more than `limit` bytes.
  struct TooLarge {
    domain::AssetId id;
    std::uint64_t limit = 0;
    bool operator==(const TooLarge&) const = default;
  };
  struct Write {
    domain::AssetId id;
    IoError error;
    bool operator==(const Write&) const = default;
  };
  // The bytes stored under `stored` hash to `actual`.
  struct Mismatch {
    domain::AssetId stored;
    domain::AssetId actual;
    bool operator==(const Mismatch&) const = default;
  };
  using Kind = std::variant<Prepare, Missing, Read, TooLarge, Write, Mismatch>;

  Kind kind;

  std::string message() const;
  bool operator==(const AssetStoreError&) const = default;
};

}  // namespace florn::infrastructure::storage
