#pragma once
// The left panel's layer list order: the scene's nodes depth first,
// topmost child first, each with its depth below the root (its children are
// depth 0). The "layers" event lists its rows in document order of its own
// (layer_rows.cpp). An explicit stack keeps
// deep trees off the call stack. Also `NodeMembership`, the rows' test of
// whether a node is selected or collapsed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

// Calls `visit(node, depth)` for every node of `scene` below its root in
// the layer list's order.
template <class Visit>
void walk_layers(const domain::Scene& scene, Visit&& visit) {
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return;
  std::vector<std::pair<domain::NodeId, std::uint64_t>> stack;
  for (const domain::NodeId& child : root->children) stack.emplace_back(child, 0);
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(id);
    if (node == nullptr) continue;
    visit(*node, depth);
    for (const domain::NodeId& child : node->children) stack.emplace_back(child, depth + 1);
  }
}

// Whether a node is among `nodes`: a short list is searched, a long one
// looked up, so that a large scene's rows neither hash every id for one
// selected node nor search a large selection for each.
class NodeMembership {
 public:
  explicit NodeMembership(std::span<const domain::NodeId> nodes) : nodes_(nodes) {
    if (nodes.size() > kSearched) set_.insert(nodes.begin(), nodes.end());
  }
  [[nodiscard]] bool contains(const domain::NodeId& id) const {
    if (nodes_.size() > kSearched) return set_.contains(id);
    return std::ranges::find(nodes_, id) != nodes_.end();
  }

 private:
  static constexpr std::size_t kSearched = 16;
  std::span<const domain::NodeId> nodes_;
  std::unordered_set<domain::NodeId> set_;
};

}  // namespace florn::renderer::window
