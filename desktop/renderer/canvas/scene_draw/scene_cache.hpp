#pragma once
// The per-thread scene cache: for each recently drawn scene a copy of the
// scene, its frame colour summaries and its text placeholder bars, kept
// while edits leave them valid. At most 8 scenes a thread; never locked.

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/node_painting.hpp"

namespace florn::renderer::scene_draw {

// The flat colour a clipped frame's content averages to.
struct FrameSummary {
  Rect rect;                       // the visible content, frame-local units
  std::array<float, 4> color{};    // average premultiplied encoded RGBA over `rect`
  std::uint32_t count = 0;         // visible nodes it stands for

  friend bool operator==(const FrameSummary&, const FrameSummary&) = default;
};

struct SceneCacheEntry {
  struct Summary {
    float width = 0.0F;
    float height = 0.0F;
    std::optional<FrameSummary> summary;
  };
  struct Bars {
    float width = 0.0F;
    float height = 0.0F;
    std::vector<TextBar> bars;
  };

  domain::SceneId scene_id;
  domain::Scene scene;
  std::uint64_t revision = 0;
  std::unordered_map<domain::NodeId, Summary> summaries;
  std::unordered_map<domain::NodeId, Bars> text_bars;
  std::uint64_t used = 0;

  // Brings the entry to the scene's revision, dropping exactly what the
  // change can have touched: a changed node's bars, its summary and those of
  // its ancestors before and after; everything on a structural change.
  void refresh(const domain::Scene& current);
};

// The calling thread's entry for the scene, created (evicting the least
// recently used of 8) and refreshed as needed.
[[nodiscard]] SceneCacheEntry& scene_cache_entry(const domain::Scene& scene);
// Drops from the calling thread's cache the entries of every scene not in
// `kept` (a replaced document's, each holding its scene and what was worked
// out of it).
void forget_cached_scenes_except(std::span<const domain::SceneId> kept);
// How many scenes the calling thread's cache holds.
[[nodiscard]] std::size_t scene_cache_size();

}  // namespace florn::renderer::scene_draw
