/*
 * Resolves asset ids to parsed geometry and keeps the outcomes, failures included, within a byte
 * budget. A miss loads the bytes, parses them, stores the result and then evicts the least
 * recently used entries. Each resolve advances tick_, which orders entries by use, while revision_
 * grows whenever the entries change.
 */
#include "renderer/passes/import/imported_meshes.hpp"

#include <limits>

#include <spdlog/spdlog.h>

namespace florn::renderer::import {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return b > a ? 0 : a - b; }

// Missing and unreadable assets may appear later; they are not remembered.
bool worth_retrying(const application::assets::AssetError& error) {
  return error.is<application::assets::AssetError::Missing>() || error.is<application::assets::AssetError::Read>();
}

}  // namespace

// Three positions, three normals and three indices count as (3 + 3) * 12 + 3 * 4 = 84 bytes.
std::uint64_t ImportedMeshes::bytes_of(const ImportedParts& parts) {
  std::uint64_t bytes = 0;
  for (const ImportedPart& part : parts) {
    const mesh::MeshGeometry& g = *part.geometry;
    bytes = saturating_add(bytes, (static_cast<std::uint64_t>(g.positions.size()) + g.normals.size()) * 12 +
                                      static_cast<std::uint64_t>(g.indices.size()) * 4);
  }
  return bytes;
}

// Remembered failures go too, so an asset refused for want of a source is tried again with the new
// one.
void ImportedMeshes::set_source(std::shared_ptr<const application::assets::AssetSource> source) {
  source_ = std::move(source);
  entries_.clear();
  ++revision_;
  resident_ = 0;
}

void ImportedMeshes::store(const domain::AssetId& asset, Outcome outcome, std::uint64_t bytes) {
  // An entry being replaced gives its bytes back first, or they would be counted twice.
  if (const auto old = entries_.find(asset); old != entries_.end()) {
    resident_ = saturating_sub(resident_, old->second.bytes);
  }
  resident_ = saturating_add(resident_, bytes);
  entries_.insert_or_assign(asset, Entry{std::move(outcome), tick_, bytes});
  ++revision_;
}

void ImportedMeshes::evict_except(const domain::AssetId& keep) {
  while (resident_ > budget_) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // Failures hold zero bytes, so evicting them would free nothing. With no other victim the
      // loop gives up, and the kept asset alone may exceed the budget.
      if (it->first == keep || it->second.bytes == 0) continue;
      if (victim == entries_.end() || it->second.last_use < victim->second.last_use) victim = it;
    }
    if (victim == entries_.end()) return;
    // Copied because the log line needs the id after the erase.
    const domain::AssetId id = victim->first;
    resident_ = saturating_sub(resident_, victim->second.bytes);
    entries_.erase(victim);
    ++revision_;
    spdlog::debug("evicted imported geometry victim={} bytes={}", id, resident_);
  }
}

ImportedMeshes::Outcome ImportedMeshes::resolve(const domain::AssetId& asset) {
  ++tick_;
  if (const auto found = entries_.find(asset); found != entries_.end()) {
    found->second.last_use = tick_;
    return found->second.outcome;
  }
  const auto remember_failure = [&](ImportError error) -> Outcome {
    spdlog::warn("an imported mesh could not be loaded error={}", error.message());
    auto shared = std::make_shared<const ImportError>(std::move(error));
    store(asset, std::unexpected(shared), 0);
    evict_except(asset);
    return std::unexpected(shared);
  };
  if (!source_) return remember_failure(ImportError::NoSource{asset});
  auto bytes = source_->load(asset);
  if (!bytes) {
    ImportError error = ImportError::Asset{bytes.error(), asset};
    if (worth_retrying(bytes.error())) {
      spdlog::warn("an imported mesh could not be read; will retry error={}", error.message());
      // Returned without being stored, so the next resolve asks the source again.
      return std::unexpected(std::make_shared<const ImportError>(std::move(error)));
    }
    return remember_failure(std::move(error));
  }
  ++parses_;
  auto parts = glb::parse(asset, *bytes);
  // The file's bytes are dropped before the parts are stored, so the parts must not point into
  // them.
  bytes->clear();
  bytes->shrink_to_fit();
  if (!parts) return remember_failure(std::move(parts.error()));
  auto shared = std::make_shared<const ImportedParts>(std::move(*parts));
  store(asset, shared, bytes_of(*shared));
  evict_except(asset);
  return shared;
}

}  // namespace florn::renderer::import
