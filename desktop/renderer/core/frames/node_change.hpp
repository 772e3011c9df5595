#pragma once
// `classify_node_change`: the per-node step of the canvas frame's scene
// diff. A changed node marks the top-level node above it in the old and the
// new scene; a changed root, or shared top-level nodes in a new order, make
// the change structural (everything is redrawn).

#include <cstdint>
#include <set>

#include "domain/scene/scene.hpp"

namespace florn::renderer {

struct NodeDiffState {
  const domain::OrderedNodes* old_nodes = nullptr;
  const domain::OrderedNodes* new_nodes = nullptr;
  domain::NodeId old_root;
  domain::NodeId new_root;
  std::uint64_t changed = 0;
  std::set<domain::NodeId> old_tops;
  std::set<domain::NodeId> new_tops;
  bool structural = false;
};

// Adds the child of the root on the way up from `id`; nothing when the
// chain of parents never reaches the root.
void add_top(const domain::OrderedNodes& nodes, const domain::NodeId& root, domain::NodeId id,
             std::set<domain::NodeId>& tops);

// For a node present in both scenes; nothing when the records are equal.
void classify_node_change(NodeDiffState& state, const domain::Node& old_node, const domain::Node& new_node);

}  // namespace florn::renderer
