/*
 * Climbs parent links from the changed node, adding each ancestor that the change can still reach.
 */
#include "domain/layout/internal/relayout_chain.hpp"

namespace florn::domain::layout::internal {

std::vector<NodeId> relayout_chain(const Scene& scene, const LayoutChange& change) {
  std::vector<NodeId> chain{change.node};
  NodeId current = change.node;
  // A valid tree is never deeper than its node count.
  for (std::size_t steps = 0; steps <= scene.nodes().size(); ++steps) {
    const Node* node = scene.node(current);
    if (node == nullptr || !node->parent) break;
    const Node* parent = scene.node(*node->parent);
    if (parent == nullptr) break;
    const Frame* frame = parent->data.get_if<Frame>();
    const bool parent_lays_out = frame != nullptr && frame->auto_layout.has_value();
    // Tested again at each level: an absolute node reached on the way up also ends the climb. A
    // FlowChanged node itself is exempt, because its parent's flow may just have gained or lost
    // it.
    if (parent_lays_out && node->layout_position == LayoutPosition::Absolute &&
        (change.kind == LayoutChange::Kind::NodeChanged || current != change.node)) {
      break;
    }
    chain.push_back(*node->parent);
    if (*node->parent == scene.root()) break;
    // Tested after the push, so a fixed parent is itself in the chain and only what lies above it
    // is spared.
    if (parent->sizing.width.mode == SizingMode::Fixed && parent->sizing.height.mode == SizingMode::Fixed) break;
    current = *node->parent;
  }
  return chain;
}

}  // namespace florn::domain::layout::internal
