/*
 * Computes, for a whole scene at once, the area each node draws in together with everything below
 * it, and keeps the resulting table per scene. A lookup compares the scene's stamp with the stored
 * one and, when they differ, fills a new table from the root. The fill goes down with an explicit
 * stack: entering a node measures its own box, and finishing it unites the result into the parent,
 * which is then on top of the stack.
 */
#include "renderer/canvas/scene_draw/subtree_bounds_cache.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "renderer/canvas/scene_draw/node_bounds.hpp"

namespace florn::renderer::scene_draw {

namespace subtree_bounds_detail {

struct Entry {
  std::uint64_t revision = 0;
  std::shared_ptr<const SubtreeBoundsTable> table;
};

std::map<domain::SceneId, Entry>& cache() {
  thread_local std::map<domain::SceneId, Entry> instance;
  return instance;
}

constexpr std::size_t capacity = 4096;

struct Pending {
  domain::NodeId id;
  const domain::Node* node = nullptr;
  WorldAffine affine;
  SubtreeBounds bounds;
  // Once this reaches the number of children, `bounds` is complete and the node can be finished.
  std::size_t next_child = 0;
};

}  // namespace subtree_bounds_detail

SubtreeBounds fill_subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                  const domain::NodeId& id, const WorldAffine& parent, SubtreeBoundsTable& table) {
  namespace d = subtree_bounds_detail;
  std::vector<d::Pending> stack;
  SubtreeBounds result;
  // Records a finished node and unites it into its parent.
  const auto finish = [&](const domain::NodeId& node_id, const SubtreeBounds& bounds) {
    table.insert_or_assign(node_id, bounds);
    if (stack.empty()) {
      result = bounds;
      return;
    }
    SubtreeBounds& into = stack.back().bounds;
    if (bounds.visual) unite_into(into.visual, *bounds.visual);
    if (bounds.plain) unite_into(into.plain, *bounds.plain);
  };
  const auto enter = [&](const domain::NodeId& node_id, const WorldAffine& parent_affine) {
    const domain::Node* node = scene.node(node_id);
    if (node == nullptr) return;
    // An id already in the table is not computed again, so pass an empty table to get fresh
    // bounds. A finished repeat contributes its stored bounds, while an ancestor still on the
    // stack contributes only its empty mark.
    if (!node->visible || node->mask || table.contains(node_id)) {  // a repeated id would loop
      finish(node_id, table.contains(node_id) && node->visible && !node->mask ? table[node_id] : SubtreeBounds{});
      return;
    }
    d::Pending p{node_id, node, place_node(parent_affine, *node, layout), {}, 0};
    // A node without a box is still pushed, so its children count towards the bounds above it.
    if (const auto box = laid_out_box(*node, layout)) {
      p.bounds.visual = visual_bounds(*node, node->effects, p.affine, *box);
      p.bounds.plain = visual_bounds(*node, {}, p.affine, *box);
    }
    table.insert_or_assign(node_id, SubtreeBounds{});  // marks the node as entered
    stack.push_back(std::move(p));
  };
  enter(id, parent);
  while (!stack.empty()) {
    d::Pending& top = stack.back();
    if (top.next_child < top.node->children.size()) {
      // The index moves on before `enter` runs, because the push in there can relocate the stack
      // and leave `top` dangling.
      const domain::NodeId child = top.node->children[top.next_child++];
      const WorldAffine affine = top.affine;
      enter(child, affine);
      continue;
    }
    // Both values are copied because the pop destroys `top`. The pop has to come before `finish`,
    // which expects the parent on top of the stack.
    const domain::NodeId done = top.id;
    const SubtreeBounds bounds = top.bounds;
    stack.pop_back();
    finish(done, bounds);
  }
  return result;
}

SubtreeBounds cached_subtree_bounds(const domain::Scene& scene, const domain::layout::Resolved& layout,
                                    const domain::NodeId& id) {
  auto& cache = subtree_bounds_detail::cache();
  const auto lookup = [&](const SubtreeBoundsTable& table) {
    const auto found = table.find(id);
    return found == table.end() ? SubtreeBounds{} : found->second;
  };
  auto found = cache.find(scene.id());
  // Only the stamp is compared, so the layout passed in must belong to the same state of the
  // scene.
  if (found != cache.end() && found->second.revision == scene.stamp()) return lookup(*found->second.table);
  auto table = std::make_shared<SubtreeBoundsTable>();
  fill_subtree_bounds(scene, layout, scene.root(), {}, *table);
  // A scene already held has its entry replaced, so only a new scene can evict one. The entry with
  // the lowest revision goes, however recently it was used.
  if (found == cache.end() && cache.size() >= subtree_bounds_detail::capacity) {
    cache.erase(std::ranges::min_element(cache, {}, [](const auto& e) { return e.second.revision; }));
  }
  cache.insert_or_assign(scene.id(), subtree_bounds_detail::Entry{scene.stamp(), table});
  return lookup(*table);
}

}  // namespace florn::renderer::scene_draw
