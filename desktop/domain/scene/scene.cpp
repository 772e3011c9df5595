/*
 * Answers queries about a scene's node tree and carries out its structural edits. A parent-child
 * link is held on both sides, as `parent` in the child and as an entry in the parent's `children`,
 * so the edits have to keep the two in step. Insert, restore and reparent make their refusals
 * before the first write; the list and link changes then go through `edit_node`, which finds its
 * node with `stored_node`. What `remove` returns is the input of `restore`: records in pre-order,
 * the parent's id and the position among the siblings.
 */
#include "domain/scene/scene.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "domain/scene/internal/plane_transform.hpp"

namespace florn::domain {

namespace {

SceneError kind_not_allowed(NodeKind node, SceneKind scene) {
  return SceneError::KindNotAllowed{std::string(node_kind_name(node)), std::string(scene_kind_name(scene))};
}

// `index` clamped to the list's length, as a position to insert at.
std::size_t clamped(std::uint64_t index, std::size_t length) {
  // The minimum is taken in 64 bits before narrowing, so a huge index cannot wrap to a small one:
  // index 9 in a list of 3 gives 3.
  return static_cast<std::size_t>(std::min<std::uint64_t>(index, length));
}

void insert_child(std::vector<NodeId>& children, const NodeId& child, std::uint64_t index) {
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(clamped(index, children.size())), child);
}

// Drops every occurrence of `child`, so an id listed twice leaves no stale entry behind.
void erase_child(std::vector<NodeId>& children, const NodeId& child) { std::erase(children, child); }

}  // namespace

Scene::Scene(SceneId id, std::string name, SceneKind kind, SceneCamera camera, PrototypeDevice prototype_device,
             NodeId root, OrderedNodes nodes)
    : id_(id),
      name_(std::move(name)),
      kind_(kind),
      camera_(std::move(camera)),
      prototype_device_(std::move(prototype_device)),
      root_(root),
      nodes_(std::move(nodes)) {}

// The root is stored without a parent, which is where walks up the tree end. `insert` gets a copy
// of the record, so `root.id` is still good for the constructor call.
Scene Scene::new_with_root(std::string name, SceneCamera camera) {
  const SceneId id = SceneId::fresh();
  Node root;
  root.id = NodeId::fresh();
  root.name = "Root";
  root.data = NodeData{Group{}};
  OrderedNodes nodes;
  nodes.insert(root.id, root);
  return Scene(id, std::move(name), SceneKind::TwoD, std::move(camera), PrototypeDevice{}, root.id, std::move(nodes));
}

// ---------------------------------------------------------------------------
// Queries

const Node* Scene::stored_node(const NodeId& id) const {
  const base::Shared<Node>* in_shard = nodes_.get_shared(id);
  if (in_shard == nullptr) return nullptr;
  const OrderedNodes::Location where = nodes_.locate(id);
  // An id can be found by key while the order holds a different record object for it; comparing
  // object identity, not contents, makes such a node count as missing.
  if (!where.found || !same_object(*in_shard, nodes_.order().at(where).node)) return nullptr;
  return &**in_shard;
}

std::vector<NodeId> Scene::subtree(const NodeId& id) const {
  std::vector<NodeId> listed;
  std::unordered_set<NodeId> seen;
  // Children are pushed last first, so they come off in stacking order and
  // the walk lists depth-first pre-order without recursion.
  std::vector<NodeId> pending{id};
  while (!pending.empty()) {
    const NodeId next = pending.back();
    pending.pop_back();
    const Node* node = nodes_.get(next);
    // Marking an id as seen before its children are pushed expands each id at most once, so the
    // walk ends even when the child lists form a loop.
    if (node == nullptr || !seen.insert(next).second) continue;
    listed.push_back(next);
    pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
  return listed;
}

// Lists direct dependencies only: the scenes found are not opened in turn. The set merges repeated
// uses of one scene.
std::set<SceneId> Scene::dependencies() const {
  std::set<SceneId> scenes;
  for (const OrderedNodes::Entry& entry : nodes_) {
    const NodeData& data = entry.node->data;
    if (const auto* instance = data.get_if<SceneInstance>()) {
      scenes.insert(instance->scene);
    } else if (const auto* mesh = data.get_if<Mesh>()) {
      const auto* texture = std::get_if<TextureSource::Scene>(&mesh->material.base_color_texture.kind);
      if (texture != nullptr) scenes.insert(texture->scene);
    }
  }
  return scenes;
}

// `reparent` relies on this to refuse moves that would make a loop. Reaching a missing node or one
// without a parent answers false; running out of steps answers true, so a chain that already loops
// is refused too.
bool Scene::lies_below_or_is(const NodeId& from, const NodeId& id) const {
  // A valid chain ends at the root within `size` steps; a longer one loops.
  const std::size_t bound = nodes_.size() + 1;
  NodeId at = from;
  for (std::size_t steps = 0; steps <= bound; ++steps) {
    if (at == id) return true;
    const Node* node = nodes_.get(at);
    if (node == nullptr || !node->parent) return false;
    at = *node->parent;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Structural edits

base::Result<void, SceneError> Scene::insert(const NodeId& parent, Node node, std::uint64_t index) {
  if (!node_kind_allowed(node.data.node_kind(), kind_)) {
    return std::unexpected(kind_not_allowed(node.data.node_kind(), kind_));
  }
  if (stored_node(parent) == nullptr) return std::unexpected(SceneError::NodeNotFound{parent});
  if (nodes_.contains_key(node.id)) return std::unexpected(SceneError::DuplicateNode{node.id});

  // Flattening comes after the refusals and before storing, so a 2D scene receives the node
  // already on its plane.
  if (kind_ == SceneKind::TwoD) node.transform = internal::flatten_onto_plane(node.transform);
  node.parent = parent;
  // Copied before the record is moved from, as the parent's child list still needs it.
  const NodeId id = node.id;
  nodes_.insert(id, std::move(node));
  return edit_node(parent, [&](Node& stored) { insert_child(stored.children, id, index); });
}

base::Result<void, SceneError> Scene::push_root(Node node) {
  // The largest index is clamped to the child count, which appends.
  return insert(root_, std::move(node), std::numeric_limits<std::uint64_t>::max());
}

base::Result<Removal, SceneError> Scene::remove(const NodeId& id) {
  if (id == root_) return std::unexpected(SceneError::RootNode{});
  const Node* node = stored_node(id);
  if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  if (!node->parent) return std::unexpected(SceneError::RootNode{});

  Removal removal;
  // Copied out now, because `node` points into a record that is taken out further down.
  removal.parent = *node->parent;
  const std::vector<NodeId> removed = subtree(id);
  if (const Node* parent = stored_node(removal.parent)) {
    const auto first = std::find(parent->children.begin(), parent->children.end(), id);
    if (first != parent->children.end()) {
      // Measured before the erase: removing b from [a, b, c] records 1, and `restore` inserting at
      // 1 gives [a, b, c] again.
      removal.position = static_cast<std::uint64_t>(first - parent->children.begin());
    }
    (void)edit_node(removal.parent, [&](Node& stored) { erase_child(stored.children, id); });
  }
  removal.nodes.reserve(removed.size());
  for (const NodeId& each : removed) {
    std::optional<Node> taken = nodes_.remove(each);
    if (taken) removal.nodes.push_back(std::move(*taken));
  }
  return removal;
}

base::Result<NodeId, SceneError> Scene::restore(Removal removal) {
  if (removal.nodes.empty()) return std::unexpected(SceneError::RootNode{});
  if (stored_node(removal.parent) == nullptr) return std::unexpected(SceneError::NodeNotFound{removal.parent});
  // Catches an id repeated within the removal itself, which the scene's own lookup cannot see as
  // nothing is stored yet.
  std::unordered_set<NodeId> seen;
  for (const Node& node : removal.nodes) {
    if (!node_kind_allowed(node.data.node_kind(), kind_)) {
      return std::unexpected(kind_not_allowed(node.data.node_kind(), kind_));
    }
    if (nodes_.contains_key(node.id) || !seen.insert(node.id).second) {
      return std::unexpected(SceneError::DuplicateNode{node.id});
    }
  }

  // Read before the loop moves the records away. Only this node needs listing under the parent;
  // the other records are still listed in the `children` of those restored with them.
  const NodeId first = removal.nodes.front().id;
  for (Node& node : removal.nodes) {
    const NodeId id = node.id;
    nodes_.insert(id, std::move(node));
  }
  FLORN_TRY_VOID(
      edit_node(removal.parent, [&](Node& stored) { insert_child(stored.children, first, removal.position); }));
  return first;
}

base::Result<void, SceneError> Scene::reparent(const NodeId& id, const NodeId& new_parent, std::uint64_t index) {
  if (id == root_) return std::unexpected(SceneError::RootNode{});
  const Node* node = stored_node(id);
  if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  if (stored_node(new_parent) == nullptr) return std::unexpected(SceneError::NodeNotFound{new_parent});
  if (lies_below_or_is(new_parent, id)) return std::unexpected(SceneError::WouldCycle{id, new_parent});

  // The old entry is erased before the new one goes in, so a move within one parent counts the
  // index without the node: a moved to 2 in [a, b, c] passes through [b, c] and ends as [b, c, a].
  if (const std::optional<NodeId> old_parent = node->parent; old_parent && stored_node(*old_parent) != nullptr) {
    (void)edit_node(*old_parent, [&](Node& stored) { erase_child(stored.children, id); });
  }
  (void)edit_node(id, [&](Node& stored) { stored.parent = new_parent; });
  return edit_node(new_parent, [&](Node& stored) { insert_child(stored.children, id, index); });
}

// ---------------------------------------------------------------------------
// Edit command setters

base::Result<Scene::PreviousConstraints, SceneError> Scene::set_constraints(
    const NodeId& id, Constraints constraints, std::optional<LayoutPosition> layout_position) {
  // Without a new layout position the stored one stays untouched, and the answer's
  // `layout_position` is empty to show that there is nothing to put back.
  return edit_node(id, [&](Node& node) {
    PreviousConstraints previous{std::exchange(node.constraints, constraints), std::nullopt};
    if (layout_position) previous.layout_position = std::exchange(node.layout_position, *layout_position);
    return previous;
  });
}

base::Result<void, SceneError> Scene::replace_path_data(const NodeId& id, Path path) {
  // `path` is moved from only inside the change, which runs once the node has been found.
  return edit_node(id, [&](Node& node) { node.data = NodeData{std::move(path)}; });
}

}  // namespace florn::domain
