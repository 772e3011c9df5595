/*
 * Keeps two sets of ids, held and refused; an id in neither is lacking, and `wanted` picks the
 * lacking ones that are ready.
 */
#include "editor/images/device_images.hpp"

namespace florn::renderer::window {

bool DeviceImages::lacks(const domain::AssetId& id) const { return !held_.contains(id) && !refused_.contains(id); }

std::vector<domain::AssetId> DeviceImages::wanted(const std::set<domain::AssetId>& shown,
                                                  const std::function<bool(const domain::AssetId&)>& ready) const {
  std::vector<domain::AssetId> out;
  for (const domain::AssetId& id : shown) {
    if (lacks(id) && ready(id)) out.push_back(id);
  }
  return out;
}

void DeviceImages::uploaded(const domain::AssetId& id, std::span<const domain::AssetId> evicted) {
  // Evictions go first, so `id` ends up held even if the list names it.
  for (const domain::AssetId& gone : evicted) held_.erase(gone);
  held_.insert(id);
}

void DeviceImages::refused(const domain::AssetId& id) {
  // Keeps the two sets disjoint.
  held_.erase(id);
  refused_.insert(id);
}

}  // namespace florn::renderer::window
