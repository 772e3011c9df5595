/*
 * Works out how much layout an edit of a scene has to redo. `node_changes` compares two versions
 * of a scene and marks how each differing node changed, `updates_for` drops or merges those
 * changes into updates, and `invalidated_nodes` turns one update into the nodes to lay out again.
 * The last two both follow the chain from `internal::relayout_chain`, so they agree on how far a
 * change reaches.
 */
#include "domain/layout/incremental.hpp"

#include <unordered_set>

#include "domain/layout/internal/relayout_chain.hpp"
#include "domain/scene/payload_members.hpp"

namespace florn::domain::layout::incremental {

namespace {

// A bound that appears or goes counts as a difference, and so does a not-a-number bound, which is
// unequal even to itself.
bool sizing_differs(const AxisSizing& a, const AxisSizing& b) {
  const auto bound_differs = [](const std::optional<float>& x, const std::optional<float>& y) {
    if (x.has_value() != y.has_value()) return true;
    return x.has_value() && !(*x == *y);
  };
  return a.mode != b.mode || bound_differs(a.min, b.min) || bound_differs(a.max, b.max);
}

}  // namespace

std::vector<NodeId> invalidated_nodes(const Scene& scene, const LayoutChange& change) {
  if (change.kind == LayoutChange::Kind::SceneChanged) return scene.subtree(scene.root());

  std::vector<NodeId> out;
  std::unordered_set<NodeId> added;
  // Nodes whose whole subtree is already in: a later, larger subtree skips
  // them, so each node is expanded once however long the chain.
  std::unordered_set<NodeId> expanded;
  std::vector<NodeId> pending;
  const auto add_subtree = [&](const NodeId& id) {
    pending.push_back(id);
    while (!pending.empty()) {
      const NodeId at = pending.back();
      pending.pop_back();
      const Node* node = scene.node(at);
      if (node == nullptr) continue;
      // Being listed and being expanded are tracked apart: a chain node may be listed already
      // without its children, and must still be expanded here.
      if (added.insert(at).second) out.push_back(at);
      if (!expanded.insert(at).second) continue;
      // Pushed last to first so that they come off in children order.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(*it);
    }
  };
  for (const NodeId& id : internal::relayout_chain(scene, change)) {
    const Node* node = scene.node(id);
    if (node == nullptr) continue;
    if (added.insert(id).second) out.push_back(id);
    // The changed node, and an ancestor whose size is derived on either axis, may get a new size,
    // which its whole subtree can depend on.
    if (id == change.node || node->sizing.width.mode != SizingMode::Fixed ||
        node->sizing.height.mode != SizingMode::Fixed) {
      add_subtree(id);
      continue;
    }
    // An ancestor fixed on both axes keeps its size, so just the children in its auto-layout flow
    // can be moved or resized; absolute children stay out of the set.
    const Frame* frame = node->data.get_if<Frame>();
    if (frame == nullptr || !frame->auto_layout) continue;
    for (const NodeId& child_id : node->children) {
      const Node* child = scene.node(child_id);
      if (child != nullptr && child->layout_position == LayoutPosition::Auto) add_subtree(child_id);
    }
  }
  return out;
}

bool same_layout_inputs(const Node& before, const Node& after) {
  // This check must come first: the copies below dereference the members found in `before` without
  // testing them.
  if (before.data.kind.index() != after.data.kind.index()) return false;
  // `after` with everything no pass reads taken from `before`: equal to
  // `before` only when nothing else differs, whatever fields nodes gain.
  Node probe = after;
  probe.name = before.name;
  probe.locked = before.locked;
  probe.opacity = before.opacity;
  probe.blend_mode = before.blend_mode;
  probe.effects = before.effects;
  probe.interactions = before.interactions;
  probe.exports = before.exports;
  // The kinds are alike, so each member is found in both or in neither.
  if (auto* fill = fill_of(probe.data)) *fill = *fill_of(before.data);
  if (auto* strokes = strokes_of(probe.data)) *strokes = *strokes_of(before.data);
  if (auto* radius = corner_radius_of(probe.data)) *radius = *corner_radius_of(before.data);
  return probe == before;
}

std::optional<std::vector<SingleChange>> node_changes(const Scene& base, const Scene& scene, std::size_t most) {
  if (base.nodes().size() != scene.nodes().size() || base.root() != scene.root()) return std::nullopt;
  std::vector<SingleChange> changes;
  for (const auto pair : scene.nodes_beside(base)) {
    // Nodes that are still the same object are skipped without comparing fields. A differing
    // object counts towards `most` even when its fields are equal.
    if (same_object(pair.other.node, pair.node.node)) continue;
    if (changes.size() == most) return std::nullopt;
    const Node& old_node = *pair.other.node;
    const Node& new_node = *pair.node.node;
    // Equal node counts do not rule out one node removed and another added, so the ids of the pair
    // are compared too. Reordered children also count as structural.
    if (old_node.id != new_node.id || old_node.parent != new_node.parent || old_node.children != new_node.children) {
      return std::nullopt;
    }
    // Sizing, visibility and layout position decide how a node takes part in its parent's flow, so
    // a change there can never be marked as leaving the inputs the same.
    const bool flow = sizing_differs(old_node.sizing.width, new_node.sizing.width) ||
                      sizing_differs(old_node.sizing.height, new_node.sizing.height) ||
                      old_node.visible != new_node.visible || old_node.layout_position != new_node.layout_position;
    changes.push_back(SingleChange{
        LayoutChange{flow ? LayoutChange::Kind::FlowChanged : LayoutChange::Kind::NodeChanged, new_node.id},
        !flow && same_layout_inputs(old_node, new_node)});
  }
  if (changes.empty()) return std::nullopt;
  return changes;
}

std::vector<LayoutChange> updates_for(const Scene& scene, std::span<const SingleChange> changes) {
  std::vector<LayoutChange> out;
  std::unordered_set<NodeId> tops;
  for (const SingleChange& c : changes) {
    if (c.same_inputs) continue;
    // The last node of the chain is its top; `back` needs the chain to hold at least one node.
    const NodeId top = internal::relayout_chain(scene, c.change).back();
    // A chain that ends at the changed node or at the root keeps its own update. Three changed
    // texts whose chains end at one auto-layout frame below the root give a single update of that
    // frame.
    const Node* node = top == c.change.node || top == scene.root() ? nullptr : scene.node(top);
    const Frame* frame = node != nullptr ? node->data.get_if<Frame>() : nullptr;
    if (frame == nullptr || !frame->auto_layout) {
      out.push_back(c.change);
    } else if (tops.insert(top).second) {
      out.push_back(LayoutChange{LayoutChange::Kind::NodeChanged, top});
    }
  }
  return out;
}

std::optional<SingleChange> single_change(const Scene& base, const Scene& scene) {
  std::optional<std::vector<SingleChange>> changes = node_changes(base, scene, 1);
  if (!changes) return std::nullopt;
  // `node_changes` never returns an empty list, so there is a first change to take.
  return changes->front();
}

}  // namespace florn::domain::layout::incremental
