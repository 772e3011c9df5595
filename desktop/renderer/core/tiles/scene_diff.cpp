#include "renderer/core/tiles/scene_diff.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/core/frames/node_change.hpp"

namespace florn::renderer {

namespace scene_diff_detail {

// How far the layers of the ancestors of `top` spread what it draws.
float ancestors_spread(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& top) {
  std::vector<const domain::Node*> chain;
  const domain::Node* node = scene.node(top);
  std::optional<domain::NodeId> parent = node != nullptr ? node->parent : std::nullopt;
  while (parent && chain.size() < scene.nodes().size()) {
    const domain::Node* ancestor = scene.node(*parent);
    if (ancestor == nullptr) break;
    chain.push_back(ancestor);
    parent = ancestor->parent;
  }
  float spread = 0.0F;
  scene_draw::WorldAffine affine;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    affine = scene_draw::place_node(affine, **it, layout);
    spread += scene_draw::effect_spread((*it)->effects, affine);
  }
  return spread;
}

// Every pixel the subtree of `top` draws, placed by the transforms of its
// ancestors: the visual bounds grown by the whole reach of blurs and
// shadows, its own layers' and its ancestors'.
void add_subtree(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& top,
                 std::vector<scene_draw::Rect>& rects) {
  const std::optional<scene_draw::NodeFrame> frame = scene_draw::node_frame(scene, layout, top);
  if (!frame) return;
  std::optional<scene_draw::Rect> bounds;
  scene_draw::subtree_drawn_bounds(scene, layout, top, frame->affine, ancestors_spread(scene, layout, top), bounds);
  if (bounds) rects.push_back(*bounds);
}

// Whether `accept` takes every visible node of the subtree of `top`. It is
// given the node and whether a frame of the subtree above it clips it, and
// answers none to refuse the node, or whether the node clips what lies
// below it.
template <typename Accept>
bool every_visible_node(const domain::Scene& scene, const domain::NodeId& top, Accept&& accept) {
  struct Entry {
    domain::NodeId id;
    bool clipped;
  };
  std::vector<Entry> stack{{top, false}};
  std::size_t steps = 0;
  while (!stack.empty()) {
    if (steps++ > scene.nodes().size()) return false;  // a broken tree
    const auto [id, clipped] = stack.back();
    stack.pop_back();
    const domain::Node* node = scene.node(id);
    if (node == nullptr || !node->visible) continue;
    const std::optional<bool> clips = accept(*node, clipped);
    if (!clips) return false;
    for (const domain::NodeId& child : node->children) stack.push_back({child, clipped || *clips});
  }
  return true;
}

// A node that paints only inside its visual bounds, drawn in tiles.
std::optional<bool> paints_inside_box(const domain::Node& node, bool /*clipped*/) {
  if (node.mask) return std::nullopt;
  if (std::ranges::any_of(node.effects, [](const domain::Effect& e) { return e.enabled(); })) return std::nullopt;
  switch (node.data.node_kind()) {
    case domain::NodeKind::Group:
    case domain::NodeKind::Frame:
    case domain::NodeKind::Path:
    case domain::NodeKind::Image: return false;
    default: return std::nullopt;
  }
}

bool blurs_behind(const domain::Node& node) {
  return std::ranges::any_of(node.effects, [](const domain::Effect& e) {
    return e.enabled() && std::holds_alternative<domain::Effect::BackgroundBlur>(e.kind);
  });
}

// A node that, drawn straight from the canvas list, paints only inside its
// subtree's drawn bounds: no mask and no blur of what lies behind, a group,
// a frame, a path, an image, or a text that a frame of the subtree clips.
std::optional<bool> drawn_inside_bounds(const domain::Node& node, bool clipped) {
  if (node.mask || blurs_behind(node)) return std::nullopt;
  switch (node.data.node_kind()) {
    case domain::NodeKind::Group:
    case domain::NodeKind::Path:
    case domain::NodeKind::Image: return false;
    case domain::NodeKind::Frame: return std::get<domain::Frame>(node.data.kind).clips_content;
    case domain::NodeKind::Text:
      if (!clipped) return std::nullopt;
      return false;
    default: return std::nullopt;
  }
}

bool root_is_plain(const domain::Scene& scene) {
  const domain::Node* root = scene.node(scene.root());
  return root != nullptr &&
         std::ranges::none_of(root->effects, [](const domain::Effect& e) { return e.enabled(); });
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
                                         const domain::layout::Resolved& layout, bool cache_empty, bool* bounded,
                                         bool* straight) {
  if (bounded != nullptr) *bounded = false;
  if (straight != nullptr) *straight = false;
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
  // Whether every changed subtree, before and after, is taken by `accept`.
  const auto changed_trees = [&](const auto& accept) {
    using scene_diff_detail::every_visible_node;
    return std::ranges::all_of(state.old_tops, [&](const domain::NodeId& t) { return every_visible_node(old, t, accept); }) &&
           std::ranges::all_of(state.new_tops, [&](const domain::NodeId& t) { return every_visible_node(drawn, t, accept); });
  };
  const bool plain_roots = scene_diff_detail::root_is_plain(old) && scene_diff_detail::root_is_plain(drawn);
  if (bounded != nullptr) *bounded = plain_roots && changed_trees(scene_diff_detail::paints_inside_box);
  if (straight != nullptr) {
    const auto none_blurs_behind = [](const domain::Scene& scene) {
      return std::ranges::none_of(scene.nodes(), [](const auto& entry) {
        return entry.node->visible && scene_diff_detail::blurs_behind(*entry.node);
      });
    };
    *straight = plain_roots && none_blurs_behind(old) && none_blurs_behind(drawn) &&
                changed_trees(scene_diff_detail::drawn_inside_bounds);
  }
  return TileInvalidation::of(std::move(rects));
}

}  // namespace florn::renderer
