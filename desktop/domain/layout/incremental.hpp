#pragma once
// Which nodes a change may re-lay out: the changed node's subtree, the
// ancestors its size can reach, and the subtrees those ancestors' sizes
// feed. `Resolved::update` reruns the layout over exactly these.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "domain/layout/layout_change.hpp"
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
struct SingleChange {
  LayoutChange change;
  bool same_inputs = false;
};

// The nodes in which `scene` differs from `base`, one change each; none
// when they differ in no node, in more than `most`, or structurally (a node
// added, removed or moved in the tree). `Resolved::update` run once per
// change, in any order and each against `scene`, gives `scene`'s layout:
// each update reruns what its node's change may reach, reading the others'
// nodes as `scene` has them.
[[nodiscard]] std::optional<std::vector<SingleChange>> node_changes(const Scene& base, const Scene& scene,
                                                                    std::size_t most);

// The updates that bring a layout of the earlier version to `scene`, for
// `changes` from `node_changes`: one for each change the layout reads, but
// changes whose relayout reaches the same auto-layout frame (the top of
// their chains) become one update of that frame, which lays out its
// subtree once rather than once a change.
[[nodiscard]] std::vector<LayoutChange> updates_for(const Scene& scene, std::span<const SingleChange> changes);

// The one node in which `scene` differs from `base`; none when they differ
// in no node, in more than one, or structurally.
[[nodiscard]] std::optional<SingleChange> single_change(const Scene& base, const Scene& scene);

}  // namespace florn::domain::layout::incremental
