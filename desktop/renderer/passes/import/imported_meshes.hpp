#pragma once
// `ImportedMeshes`: the parsed geometry of every imported glTF asset the open
// document's 3D scenes draw, keyed by asset id, so each file is loaded and
// parsed once. Missing or unreadable files are tried again on every request;
// files read but unusable are remembered as failed. Geometry past the budget
// is evicted least recently used first. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "application/assets/asset_source.hpp"
#include "base/error/error.hpp"
#include "domain/scene/asset_id.hpp"
#include "renderer/passes/import/glb.hpp"
#include "renderer/passes/import/import_error.hpp"

namespace florn::renderer::import {

class ImportedMeshes {
 public:
  // Shared outcomes: callers keep them as long as they draw them.
  using Outcome = base::Result<std::shared_ptr<const ImportedParts>, std::shared_ptr<const ImportError>>;

  // The editor window's geometry budget (128 MiB).
  static constexpr std::uint64_t default_budget = 134217728;

  explicit ImportedMeshes(std::uint64_t budget = default_budget) : budget_(budget) {}

  // Installs the source (or none) and forgets every entry, failures too.
  void set_source(std::shared_ptr<const application::assets::AssetSource> source);

  // The asset's parts, loading and parsing them on first use.
  Outcome resolve(const domain::AssetId& asset);

  [[nodiscard]] std::uint64_t resident() const { return resident_; }
  [[nodiscard]] std::uint64_t parses() const { return parses_; }
  // Changes whenever an entry is stored or dropped, so pictures drawn from
  // the cache can tell that what it resolves to may have changed.
  [[nodiscard]] std::uint64_t revision() const { return revision_; }
  [[nodiscard]] bool holds(const domain::AssetId& asset) const { return entries_.contains(asset); }

  // (position count + normal count) × 12 + index count × 4 over the parts.
  [[nodiscard]] static std::uint64_t bytes_of(const ImportedParts& parts);

 private:
  struct Entry {
    Outcome outcome;
    std::uint64_t last_use = 0;
    std::uint64_t bytes = 0;
  };

  void store(const domain::AssetId& asset, Outcome outcome, std::uint64_t bytes);
  void evict_except(const domain::AssetId& keep);

  std::unordered_map<domain::AssetId, Entry> entries_;
  std::shared_ptr<const application::assets::AssetSource> source_;
  std::uint64_t resident_ = 0;
  std::uint64_t budget_;
  std::uint64_t tick_ = 0;
  std::uint64_t parses_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace florn::renderer::import
