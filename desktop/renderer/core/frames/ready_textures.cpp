/*
 * Walks a draw list, asks the cache for each item's key and tallies the hits, recursing into
 * layers and summing their counts through operator+=.
 */
#include "renderer/core/frames/ready_textures.hpp"

namespace florn::renderer {

ReadyTextures& ReadyTextures::operator+=(const ReadyTextures& other) {
  instances += other.instances;
  layers += other.layers;
  shadows += other.shadows;
  return *this;
}

ReadyTextures count_ready_textures(const scene_draw::DrawList& list, const SceneTextureCache& cache) {
  ReadyTextures counts;
  for (const scene_draw::InstanceDraw& item : list.instances) {
    // Counts draws, not distinct textures: two instances with the same scene and overrides digest
    // add 2.
    if (cache.ready(TargetKey::scene(item.scene, TargetPurpose::Instance, item.overrides_digest)) != nullptr) {
      counts.instances += 1;
    }
  }
  for (const scene_draw::ShadowDraw& record : list.shadows) {
    for (std::size_t i = 0; i < record.shadows.size(); ++i) {
      const auto slot = static_cast<std::uint8_t>(i < 256 ? i : 0);
      if (cache.ready(TargetKey{TargetKey::ShadowMask{record.id, slot}}) != nullptr) counts.shadows += 1;
    }
  }
  for (const scene_draw::LayerDraw& layer : list.layers) {
    // A layer that is not ready also hides its content: ready instances inside it add nothing.
    if (cache.ready(TargetKey::layer(layer.id)) == nullptr) continue;
    counts.layers += 1;
    counts += count_ready_textures(*layer.content, cache);
  }
  return counts;
}

}  // namespace florn::renderer
