#pragma once
// `ImportError`: why an imported mesh asset cannot be drawn: the asset
// source refused it, it is not a glTF file this can read (with a reason
// sentence), or no asset source is open.

#include <string>
#include <variant>

#include "application/assets/asset_error.hpp"
#include "base/error/error_family.hpp"
#include "domain/scene/asset_id.hpp"

namespace florn::renderer::import {

struct ImportErrorCases {
  struct Asset {
    application::assets::AssetError error;
    domain::AssetId id;
    std::string message() const;
    bool operator==(const Asset&) const = default;
  };
  struct NotGltf {
    domain::AssetId id;
    std::string reason;
    std::string message() const;
    bool operator==(const NotGltf&) const = default;
  };
  struct NoSource {
    domain::AssetId id;
    std::string message() const;
    bool operator==(const NoSource&) const = default;
  };
  using Variant = std::variant<Asset, NotGltf, NoSource>;
};

class ImportError : public base::ErrorVariant<ImportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::renderer::import
