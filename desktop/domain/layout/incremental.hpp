#pragma once
// Which nodes a change may re-lay out: the changed node's subtree, the
// ancestors its size can reach, and the subtrees those ancestors' sizes
// feed. `Resolved::update` reruns the layout over exactly these.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "domain/layout/layout_change.hpp"
#include "domain/layout/measure.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout::incremental {

// The dirty set of an update, in the order found, without repeats. A change
// of the whole scene gives every node under the root; a changed node that
// is not in the scene gives nothing.
[[nodiscard]] std::vector<NodeId> invalidated_nodes(const Scene& scene, const LayoutChange& change);

// Whether two versions of one node give the layout passes the same inputs:
// they differ at most in what no pass reads (name, lock, opacity, blend
// mode, effects, interactions, exports, and the fills, strokes and corner
// radii of the kinds that have them). A scene whose one changed node
// differs only so keeps its resolved layout as it was.
[[nodiscard]] bool same_layout_inputs(const Node& before, const Node& after);

// A node in which a version of a scene differs from an earlier one, with
// the change kind, and whether the layout passes read the same of it in
// both (`same_layout_inputs`, the flow unchanged).
struct NodeChange {
  LayoutChange change;
  bool same_inputs = false;
};

// The nodes in which `scene` differs from `base`, in the scene's order;
// none when they differ in no node, in more than `most`, or structurally
// (another node set or root, a node's parent or children).
[[nodiscard]] std::optional<std::vector<NodeChange>> node_changes(const Scene& base, const Scene& scene,
                                                                  std::size_t most);

// The most changed nodes a layout is updated for, one after another, rather
// than resolved afresh: a drag of a selection moves each of its nodes.
inline constexpr std::size_t kMostUpdatedNodes = 64;

// Brings `resolved`, the layout of an earlier version of `scene`, up to it:
// the layout of each of `changes` (what `node_changes` gave for the two) that
// the passes read differently is updated in turn. Each update reruns the
// layout of what its change may move, reading the scene as it now is, so
// the tables come out as a fresh resolution's.
void update_for(Resolved& resolved, const Scene& scene, std::span<const NodeChange> changes, Measure& measure);

}  // namespace florn::domain::layout::incremental
