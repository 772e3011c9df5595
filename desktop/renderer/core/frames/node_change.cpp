/*
 * Compares the two records of one node and folds the outcome into a shared NodeDiffState, which
 * gathers results over repeated calls. A change below the root is traced up the parent links in
 * each scene; a change to the root itself can only set the structural flag.
 */
#include "renderer/core/frames/node_change.hpp"

#include <algorithm>
#include <vector>

namespace florn::renderer {

void add_top(const domain::OrderedNodes& nodes, const domain::NodeId& root, domain::NodeId id,
             std::set<domain::NodeId>& tops) {
  // The step bound ends the walk even if parent links form a cycle.
  for (std::size_t steps = 0; steps <= nodes.size(); ++steps) {
    const domain::Node* node = nodes.get(id);
    if (node == nullptr || !node->parent) return;
    if (*node->parent == root) {
      tops.insert(id);
      return;
    }
    id = *node->parent;
  }
}

namespace {

std::vector<domain::NodeId> shared_children(const domain::Node& from, const domain::Node& other) {
  std::vector<domain::NodeId> shared;
  for (const domain::NodeId& child : from.children) {
    if (std::ranges::find(other.children, child) != other.children.end()) shared.push_back(child);
  }
  return shared;
}

}  // namespace

void classify_node_change(NodeDiffState& state, const domain::Node& old_node, const domain::Node& new_node) {
  if (&old_node == &new_node || old_node == new_node) return;
  state.changed += 1;
  if (new_node.id != state.new_root) {
    if (state.old_nodes != nullptr) add_top(*state.old_nodes, state.old_root, old_node.id, state.old_tops);
    if (state.new_nodes != nullptr) add_top(*state.new_nodes, state.new_root, new_node.id, state.new_tops);
    return;
  }
  domain::Node old_copy = old_node;
  domain::Node new_copy = new_node;
  old_copy.children.clear();
  new_copy.children.clear();
  // Children [a, b] against [a, b, c] both reduce to [a, b], so an addition passes; [a, b] against
  // [b, a] differ.
  if (!(old_copy == new_copy) || shared_children(old_node, new_node) != shared_children(new_node, old_node)) {
    state.structural = true;
  }
}

}  // namespace florn::renderer
