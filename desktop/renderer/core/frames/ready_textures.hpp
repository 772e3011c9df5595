#pragma once
// How much of a list's offscreen content a frame could draw: its scene
// instances, layers and shadow masks whose textures are ready in the scene
// texture cache. The frames report these counts in their statistics.

#include <cstdint>

#include "renderer/canvas/instances/scene_texture_cache.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer {

struct ReadyTextures {
  std::uint64_t instances = 0;
  std::uint64_t layers = 0;
  std::uint64_t shadows = 0;

  ReadyTextures& operator+=(const ReadyTextures& other);
  friend bool operator==(const ReadyTextures&, const ReadyTextures&) = default;
};

// A texture counts when the cache holds a ready target for its key
// (`SceneTextureCache::ready`). Every position of a shadow record's effect
// list counts its mask (slot 0 from position 256 on); a ready layer adds
// itself and, recursively, the counts of its own content.
[[nodiscard]] ReadyTextures count_ready_textures(const scene_draw::DrawList& list, const SceneTextureCache& cache);

}  // namespace florn::renderer
