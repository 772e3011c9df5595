#include "renderer/canvas/scene_draw/root_leaves.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "renderer/canvas/scene_draw/canvas_walk.hpp"

namespace florn::renderer::scene_draw {

namespace root_leaves_detail {

// Past this many changed nodes the index is built again.
constexpr std::size_t kMaxChanged = 64;

struct Indexed {
  domain::Scene scene;
  domain::layout::Resolved layout;
  WorldAffine root_world;
  std::shared_ptr<std::vector<RootLeaf>> leaves;
};

RootLeaf leaf_of(const domain::Scene& scene, const domain::layout::Resolved& layout, const domain::NodeId& id,
                 const WorldAffine& root_world) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return {};
  const std::optional<Rect> bounds = plain_leaf_bounds(layout, *node, root_world);
  return bounds ? RootLeaf{true, *bounds} : RootLeaf{};
}

// Adds the ids whose layout entry differs between the two versions; false
// when the tables differ in shape or in more than `limit` entries.
bool layout_changes(const domain::layout::Resolved& before, const domain::layout::Resolved& now,
                    std::vector<domain::NodeId>& changed, std::size_t limit) {
  const auto& old_shards = before.frames().shards();
  const auto& new_shards = now.frames().shards();
  for (std::size_t k = 0; k < domain::layout::Resolved::Frames::kShardCount; ++k) {
    if (same_object(old_shards.shared_shard(k), new_shards.shared_shard(k))) continue;
    const auto old_entries = old_shards.shard(k).entries();
    const auto new_entries = new_shards.shard(k).entries();
    if (old_entries.size() != new_entries.size()) return false;
    for (std::size_t i = 0; i < new_entries.size(); ++i) {
      // An entry taken out and put back sits elsewhere in its shard.
      const domain::layout::ResolvedFrame* old_value =
          old_entries[i].id == new_entries[i].id ? &old_entries[i].value
                                                 : old_shards.shard(k).find(new_entries[i].id);
      if (old_value == nullptr) return false;
      if (*old_value == new_entries[i].value) continue;
      changed.push_back(new_entries[i].id);
      if (changed.size() > limit) return false;
    }
  }
  return true;
}

// Brings `last` forward to `scene` and `layout` by the nodes that changed;
// false when the versions differ in more than a few nodes, in their order or
// in the root itself.
bool bring_forward(Indexed& last, const domain::Scene& scene, const domain::layout::Resolved& layout) {
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || root != last.scene.node(last.scene.root())) return false;
  const std::optional<std::vector<domain::NodeId>> changed =
      changed_nodes(last.scene, last.layout, scene, layout, kMaxChanged);
  if (!changed) return false;
  // Only the root's own children have entries; a change further down
  // leaves its top-level ancestor's (never a plain leaf) as it was.
  for (std::size_t i = 0; i < root->children.size() && !changed->empty(); ++i) {
    const domain::NodeId& id = root->children[i];
    if (!std::ranges::binary_search(*changed, id)) continue;
    // A list still held by a walk stays as it was handed out.
    if (last.leaves.use_count() > 1) last.leaves = std::make_shared<std::vector<RootLeaf>>(*last.leaves);
    (*last.leaves)[i] = leaf_of(scene, layout, id, last.root_world);
  }
  last.scene = scene;
  last.layout = layout;
  return true;
}

}  // namespace root_leaves_detail

std::optional<std::vector<domain::NodeId>> changed_nodes(const domain::Scene& before,
                                                         const domain::layout::Resolved& before_layout,
                                                         const domain::Scene& now,
                                                         const domain::layout::Resolved& now_layout,
                                                         std::size_t limit) {
  if (before.nodes().size() != now.nodes().size()) return std::nullopt;
  std::vector<domain::NodeId> changed;
  for (const auto pair : now.nodes_beside(before)) {
    if (pair.other.id != pair.node.id) return std::nullopt;
    if (same_object(pair.other.node, pair.node.node)) continue;
    changed.push_back(pair.node.id);
    if (changed.size() > limit) return std::nullopt;
  }
  if (!root_leaves_detail::layout_changes(before_layout, now_layout, changed, limit)) return std::nullopt;
  std::ranges::sort(changed);
  return changed;
}

std::vector<RootLeaf> root_leaves_afresh(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                         const WorldAffine& root_world) {
  std::vector<RootLeaf> leaves;
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr) return leaves;
  leaves.reserve(root->children.size());
  for (const domain::NodeId& id : root->children) {
    leaves.push_back(root_leaves_detail::leaf_of(scene, layout, id, root_world));
  }
  return leaves;
}

std::shared_ptr<const std::vector<RootLeaf>> root_leaves(const domain::Scene& scene,
                                                         const domain::layout::Resolved& layout,
                                                         const WorldAffine& root_world) {
  using root_leaves_detail::Indexed;
  thread_local std::optional<Indexed> last;
  if (last && last->scene.id() == scene.id() && last->scene.root() == scene.root() &&
      last->root_world == root_world && root_leaves_detail::bring_forward(*last, scene, layout)) {
    return last->leaves;
  }
  last = Indexed{scene, layout, root_world,
                 std::make_shared<std::vector<RootLeaf>>(root_leaves_afresh(scene, layout, root_world))};
  return last->leaves;
}

}  // namespace florn::renderer::scene_draw
