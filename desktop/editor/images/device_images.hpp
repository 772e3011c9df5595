#pragma once
// `DeviceImages`: the images a second drawing device holds, beside the
// window's own. The image store's ready status speaks for the window's
// device: an image turns ready once its decoded pixels went there, and the
// pixels are not kept. A device that draws the same nodes later (the
// Present window's) has the images it lacks decoded again from the asset
// source and uploaded to it alone, so no decoded copy waits in memory for
// a device that might come.

#include <functional>
#include <set>
#include <span>
#include <vector>

#include "domain/scene/asset_id.hpp"

namespace florn::renderer::window {

class DeviceImages {
 public:
  // Whether the device should still be handed `id`: it neither holds it
  // nor refused it.
  [[nodiscard]] bool lacks(const domain::AssetId& id) const;
  [[nodiscard]] bool holds(const domain::AssetId& id) const { return held_.contains(id); }
  // The ids of `shown`, in order, that the store has ready (`ready`) and
  // the device lacks: each must be read and decoded once more for it.
  [[nodiscard]] std::vector<domain::AssetId> wanted(const std::set<domain::AssetId>& shown,
                                                    const std::function<bool(const domain::AssetId&)>& ready) const;
  // After an upload to the device: it holds `id`, and no longer the ids it
  // evicted to make room (it asks for those again when it next shows them).
  void uploaded(const domain::AssetId& id, std::span<const domain::AssetId> evicted);
  // The device cannot have `id` (its upload was refused, or the image
  // could not be read or decoded again): it is not asked for again while
  // the device lives.
  void refused(const domain::AssetId& id);

 private:
  std::set<domain::AssetId> held_;
  std::set<domain::AssetId> refused_;
};

}  // namespace florn::renderer::window
