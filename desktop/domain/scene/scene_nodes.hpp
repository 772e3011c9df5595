#pragma once
// `OrderedNodes`: the node container of a scene, the persistent container
// of ordered_nodes.hpp holding `Node` records. `NodeFacts` tells it which
// nodes reference a style, which scene a node instances and which are masks.

#include <optional>

#include "domain/scene/ids.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/ordered_nodes.hpp"

namespace florn::domain {

struct NodeFacts {
  // The node's style map is not empty, or it is a text node with a span
  // that follows a colour style.
  [[nodiscard]] static bool references_style(const Node& node);
  // The scene a scene-instance node draws; none for other kinds.
  [[nodiscard]] static std::optional<SceneId> instanced_scene(const Node& node);
  [[nodiscard]] static bool is_mask(const Node& node) { return node.mask; }
};

using OrderedNodes = BasicOrderedNodes<Node, NodeFacts>;

// Instantiated once, in scene_nodes.cpp.
extern template class BasicOrderedNodes<Node, NodeFacts>;

}  // namespace florn::domain
