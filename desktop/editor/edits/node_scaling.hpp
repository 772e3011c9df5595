#pragma once
// `scalable_bounds`: a node's box as it is drawn, in scene space, for the
// default origin of "scalenodes"; the command itself is built by
// `EditVerbs::scale_nodes_command` (node_scaling.cpp).

#include <optional>

#include "domain/geometry/bounds.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

// The union of the drawn boxes of the node's subtree (the node's own box
// alone when it has one); none when the node or an ancestor is missing or
// nothing in the subtree has a box. Walks are bounded by the node count.
[[nodiscard]] std::optional<domain::Bounds> scalable_bounds(const domain::Scene& drawn, const domain::NodeId& node);

}  // namespace florn::renderer::window
