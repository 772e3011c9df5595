#pragma once
// Which nodes a change may re-lay out: the changed node's subtree, the
// ancestors its size can reach, and the subtrees those ancestors' sizes
// feed. `Resolved::update` reruns the layout over exactly these.

#include <vector>

#include "domain/layout/layout_change.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout::incremental {

// The dirty set of an update, in the order found, without repeats. A change
// of the whole scene gives every node under the root; a changed node that
// is not in the scene gives nothing.
[[nodiscard]] std::vector<NodeId> invalidated_nodes(const Scene& scene, const LayoutChange& change);

}  // namespace florn::domain::layout::incremental
