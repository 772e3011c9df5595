#include "renderer/gpu/tiles/scene_diff.hpp"

#include <utility>
#include <vector>

#include "renderer/gpu/node_change.hpp"
#include "renderer/scene_draw/node_bounds.hpp"

namespace florn::renderer {

namespace scene_diff_detail {

// The visual bounds of the subtree of `top`, placed by the transforms of
// its ancestors.
void add_subtree(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& top,
                 std::vector<scene_draw::Rect>& rects) {
  const std::optional<scene_draw::NodeFrame> frame = scene_draw::node_frame(scene, layout, top);
  if (!frame) return;
  std::optional<scene_draw::Rect> bounds;
  scene_draw::subtree_bounds(scene, layout, top, frame->affine, bounds, true, true);
  if (bounds) rects.push_back(*bounds);
}

// Classifies the pairs of records that differ when both versions hold the
// same ids in the same order, chunks they share skipped unread; false (and
// `state` untouched) when the order differs anywhere.
bool classify_in_step(NodeDiffState& state, const domain::Scene& old, const domain::Scene& drawn) {
  if (old.nodes().size() != drawn.nodes().size()) return false;
  std::vector<std::pair<const domain::Node*, const domain::Node*>> differing;
  for (const auto pair : drawn.nodes_beside(old)) {
    if (pair.other.id != pair.node.id) return false;
    if (!same_object(pair.other.node, pair.node.node)) differing.emplace_back(&*pair.other.node, &*pair.node.node);
  }
  for (const auto& [before, after] : differing) classify_node_change(state, *before, *after);
  return true;
}

}  // namespace scene_diff_detail

TileInvalidation scene_tile_invalidation(const std::optional<TileSnapshot>& snapshot, const domain::Scene& drawn,
                                         const domain::layout::Resolved& layout, bool cache_empty) {
  if (!snapshot) return TileInvalidation::all();
  const domain::Scene& old = snapshot->scene;
  if (cache_empty) return old.stamp() == drawn.stamp() ? TileInvalidation::nothing() : TileInvalidation::all();
  if (old.id() != drawn.id() || old.root() != drawn.root()) return TileInvalidation::all();
  if (old.stamp() == drawn.stamp()) return TileInvalidation::nothing();

  NodeDiffState state;
  state.old_nodes = &old.nodes();
  state.new_nodes = &drawn.nodes();
  state.old_root = old.root();
  state.new_root = drawn.root();
  // The same ids in the same order (a property edit): no node was added or
  // removed, and only the records that differ need classifying.
  if (!scene_diff_detail::classify_in_step(state, old, drawn)) {
    for (const auto& entry : drawn.nodes()) {
      const domain::Node& node = *entry.node;
      const domain::Node* before = old.node(node.id);
      if (before == nullptr) {
        state.changed += 1;
        add_top(drawn.nodes(), drawn.root(), node.id, state.new_tops);
        continue;
      }
      classify_node_change(state, *before, node);
    }
    for (const auto& entry : old.nodes()) {
      const domain::Node& node = *entry.node;
      if (drawn.node(node.id) != nullptr) continue;
      state.changed += 1;
      add_top(old.nodes(), old.root(), node.id, state.old_tops);
    }
  }
  if (state.changed > kMaxChangedNodes || state.structural) return TileInvalidation::all();
  if (state.changed == 0) return TileInvalidation::nothing();
  std::vector<scene_draw::Rect> rects;
  for (const domain::NodeId& top : state.old_tops) {
    scene_diff_detail::add_subtree(old, *snapshot->layout, top, rects);
  }
  for (const domain::NodeId& top : state.new_tops) scene_diff_detail::add_subtree(drawn, layout, top, rects);
  return TileInvalidation::of(std::move(rects));
}

}  // namespace florn::renderer
