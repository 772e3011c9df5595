#pragma once
// `ImageAssetError`: why an image asset could not be loaded for display:
// the asset's own refusals, the decoder's, and the display cache's and the
// graphics adapter's limits. Unlike `ImageDecodeError`, `Limit` names no
// actual value.

#include <cstdint>
#include <string>
#include <variant>

#include "application/raster/decode_resource.hpp"
#include "base/error/error_family.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::application::images {

struct ImageAssetErrorCases {
  struct Missing {
    std::string message() const;
    bool operator==(const Missing&) const = default;
  };
  struct Read {
    std::string detail;
    std::string message() const;
    bool operator==(const Read&) const = default;
  };
  // `id`: what the bytes actually hash to.
  struct Mismatch {
    domain::AssetId id;
    std::string message() const;
    bool operator==(const Mismatch&) const = default;
  };
  struct Unsupported {
    std::string reason;
    std::string message() const;
    bool operator==(const Unsupported&) const = default;
  };
  struct Invalid {
    std::string reason;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  struct Limit {
    DecodeResource resource = DecodeResource::DecodeTime;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const Limit&) const = default;
  };
  struct CacheLimit {
    std::uint64_t needed = 0;
    std::uint64_t limit = 0;
    std::string message() const;
    bool operator==(const CacheLimit&) const = default;
  };
  struct AdapterLimit {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t max_edge = 0;
    std::string message() const;
    bool operator==(const AdapterLimit&) const = default;
  };
  using Variant = std::variant<Missing, Read, Mismatch, Unsupported, Invalid, Limit, CacheLimit, AdapterLimit>;
};

class ImageAssetError : public base::ErrorVariant<ImageAssetErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::images
