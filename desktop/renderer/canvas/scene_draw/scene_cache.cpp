/*
 * Keeps derived results next to a copy of the scene they came from, and works out which of them
 * survive an edit. A lookup finds or creates the entry, marks it as just used, then compares
 * stamps and refreshes the entry if they differ. Eviction and the forget call erase entries, so a
 * reference handed out earlier ends with its entry.
 */
#include "renderer/canvas/scene_draw/scene_cache.hpp"

#include <algorithm>
#include <map>

namespace florn::renderer::scene_draw {

namespace scene_cache_detail {

struct Cache {
  std::map<domain::SceneId, SceneCacheEntry> entries;
  std::uint64_t counter = 0;
};

Cache& cache() {
  thread_local Cache instance;
  return instance;
}

constexpr std::size_t capacity = 8;

// Climbs from `parent` towards the root; the step count ends the walk even if parent links form a
// loop.
void drop_ancestor_summaries(SceneCacheEntry& entry, const domain::Scene& scene, std::optional<domain::NodeId> parent) {
  std::size_t steps = 0;
  while (parent && steps++ <= scene.nodes().size()) {
    entry.summaries.erase(*parent);
    const domain::Node* node = scene.node(*parent);
    if (node == nullptr) break;
    parent = node->parent;
  }
}

}  // namespace scene_cache_detail

void SceneCacheEntry::refresh(const domain::Scene& current) {
  const domain::Scene previous = std::exchange(scene, current);
  revision = current.stamp();
  if (summaries.empty() && text_bars.empty()) return;
  if (previous.nodes().size() != current.nodes().size() || previous.root() != current.root()) {
    summaries.clear();
    text_bars.clear();
    return;
  }
  for (const auto& pair : current.nodes_beside(previous)) {
    // Nodes are compared pairwise, so a differing id means the order changed and nothing can be
    // matched up.
    if (pair.other.id != pair.node.id) {
      summaries.clear();
      text_bars.clear();
      return;
    }
    if (same_object(pair.other.node, pair.node.node)) continue;
    const domain::NodeId& id = pair.node.id;
    text_bars.erase(id);
    summaries.erase(id);
    // A node moved from frame A to frame B changes what both average to, so the new and old
    // ancestor chains are both dropped.
    scene_cache_detail::drop_ancestor_summaries(*this, current, pair.node.node->parent);
    scene_cache_detail::drop_ancestor_summaries(*this, previous, pair.other.node->parent);
  }
}

SceneCacheEntry& scene_cache_entry(const domain::Scene& scene) {
  auto& cache = scene_cache_detail::cache();
  ++cache.counter;
  auto found = cache.entries.find(scene.id());
  if (found == cache.entries.end()) {
    // Making room before the insert keeps the map from growing past `capacity`.
    if (cache.entries.size() >= scene_cache_detail::capacity) {
      const auto oldest = std::ranges::min_element(cache.entries, {}, [](const auto& e) { return e.second.used; });
      cache.entries.erase(oldest);
    }
    found = cache.entries.emplace(scene.id(), SceneCacheEntry{scene.id(), scene, scene.stamp(), {}, {}, 0}).first;
  }
  SceneCacheEntry& entry = found->second;
  entry.used = cache.counter;
  if (entry.revision != scene.stamp()) entry.refresh(scene);
  return entry;
}

void forget_cached_scenes_except(std::span<const domain::SceneId> kept) {
  std::erase_if(scene_cache_detail::cache().entries,
                [&](const auto& entry) { return std::ranges::find(kept, entry.first) == kept.end(); });
}

std::size_t scene_cache_size() { return scene_cache_detail::cache().entries.size(); }

}  // namespace florn::renderer::scene_draw
