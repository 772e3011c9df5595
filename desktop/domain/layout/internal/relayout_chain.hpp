#pragma once
// The relayout chain of a change: the changed node, then each ancestor
// whose layout may follow it, up to the first one whose size cannot change
// (both sizing modes fixed) or the root. An absolute child of an auto-layout
// frame does not move its parent unless its own flow part changed.

#include <vector>

#include "domain/layout/layout_change.hpp"
#include "domain/scene/scene.hpp"

namespace florn::domain::layout::internal {

// Starts with the changed node; a parent cycle ends the chain after as many
// steps as the scene has nodes.
[[nodiscard]] std::vector<NodeId> relayout_chain(const Scene& scene, const LayoutChange& change);

}  // namespace florn::domain::layout::internal
