#pragma once
// Cached subtree bounds: for every node of a scene, the union of where it
// and its descendants draw (with and without effects), computed in one pass
// per scene revision and kept per thread (at most 4096 scenes).

#include <optional>
#include <unordered_map>

#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"

namespace florn::renderer::scene_draw {

struct SubtreeBounds {
  std::optional<Rect> visual;  // own box with effects' reach, and all below
  std::optional<Rect> plain;   // without effects

  friend bool operator==(const SubtreeBounds&, const SubtreeBounds&) = default;
};

using SubtreeBoundsTable = std::unordered_map<domain::NodeId, SubtreeBounds>;

// Both absent for a node the table does not hold.
[[nodiscard]] SubtreeBounds cached_subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                                  const domain::NodeId& id);
// Computes the node's bounds, records it and everything below it (hidden
// nodes and masks with both absent, their subtrees unvisited) and returns it.
SubtreeBounds fill_subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                  const domain::NodeId& id, const WorldAffine& parent, SubtreeBoundsTable& table);

}  // namespace florn::renderer::scene_draw
