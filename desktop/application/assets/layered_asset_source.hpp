#pragma once
// Two sources behind one `AssetSource`. `LayeredAssetSource` puts a primary
// source in front of an optional fallback (nested layers: each newer layer
// holds the older one as its fallback); `CompositeAssetSource` puts the
// document's asset workspace in front of an optional package source. The
// first source answers unless it reports the asset missing; only then is
// the second asked. Immutable once built; they add no locking of their own.

#include <cstdint>
#include <memory>
#include <string>

#include "application/assets/asset_source.hpp"

namespace florn::application::assets {

class LayeredAssetSource final : public AssetSource {
 public:
  LayeredAssetSource(std::shared_ptr<const AssetSource> primary, std::shared_ptr<const AssetSource> fallback)
      : primary_(std::move(primary)), fallback_(std::move(fallback)) {}

  [[nodiscard]] std::string debug_description() const override;
  // Any refusal of the primary source other than `Missing` is final, even
  // when the fallback holds a good copy; without a fallback a missing asset
  // is `Missing` with the requested id.
  [[nodiscard]] base::Result<Bytes, AssetError> load(const domain::AssetId& id) const override;
  // As `load`; the same limit goes to whichever source is asked.
  [[nodiscard]] base::Result<Bytes, AssetError> load_bounded(const domain::AssetId& id,
                                                             std::uint64_t limit) const override;

  const std::shared_ptr<const AssetSource>& primary() const { return primary_; }
  const std::shared_ptr<const AssetSource>& fallback() const { return fallback_; }

 private:
  std::shared_ptr<const AssetSource> primary_;   // never null
  std::shared_ptr<const AssetSource> fallback_;  // may be null
};

class CompositeAssetSource final : public AssetSource {
 public:
  CompositeAssetSource(std::shared_ptr<const AssetWorkspace> workspace, std::shared_ptr<const AssetSource> package)
      : workspace_(std::move(workspace)), package_(std::move(package)) {}

  [[nodiscard]] std::string debug_description() const override;
  // As `LayeredAssetSource::load`, the workspace first.
  [[nodiscard]] base::Result<Bytes, AssetError> load(const domain::AssetId& id) const override;
  [[nodiscard]] base::Result<Bytes, AssetError> load_bounded(const domain::AssetId& id,
                                                             std::uint64_t limit) const override;

  const std::shared_ptr<const AssetWorkspace>& workspace() const { return workspace_; }
  const std::shared_ptr<const AssetSource>& package() const { return package_; }

 private:
  std::shared_ptr<const AssetWorkspace> workspace_;  // never null
  std::shared_ptr<const AssetSource> package_;       // may be null
};

}  // namespace florn::application::assets
