// `SelectionOperations`' selection: replacing it (and what follows it),
// selecting by node ids for control clients and from inside the editor, the
// entry of a node in either kind of scene, and the pure helpers of selection
// entries.

#include "editor/documents/selection_entry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/math/mat4.hpp"
#include "base/text/format.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "renderer/passes/scene3d/collect.hpp"

namespace florn::renderer::window {

namespace {

// Half a second. Both limits are inclusive: a press exactly 500 ms later, or exactly 6 units away,
// still counts as the second of a pair.
constexpr auto kDoubleClickSpan = std::chrono::nanoseconds(500000000);
constexpr float kDoubleClickReach = 6.0F;

void extend_box(domain::Bounds& box, base::Vec2 p) {
  box.min_x = std::min(box.min_x, p.x);
  box.min_y = std::min(box.min_y, p.y);
  box.max_x = std::max(box.max_x, p.x);
  box.max_y = std::max(box.max_y, p.y);
}

// An inside-out box: the minima start at the largest float and the maxima at the lowest, so the
// first point given to `extend_box` sets all four sides. `lowest()` is needed because `min()` is a
// tiny positive float, which would keep a box of negative coordinates from closing. Until a point
// is added the box means nothing, so callers return none when they have no points.
domain::Bounds empty_bounds() {
  return {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
          std::numeric_limits<float>::lowest()};
}

// The world transform of `node`: its chain below the root composed from
// the top down; none when the chain is broken before the root.
std::optional<base::Affine2> group_world_transform(const domain::Scene& scene, const domain::NodeId& node) {
  // The root's own transform enters no result: for the root the answer is the identity, and the
  // walk below stops before reaching it.
  if (node == scene.root()) return base::Affine2{};
  std::vector<domain::NodeId> chain;
  std::optional<domain::NodeId> at = node;
  for (std::size_t steps = 0; at && *at != scene.root(); ++steps) {
    // A chain as long as the scene has nodes must have visited one twice, so a parent cycle ends
    // here instead of looping for ever.
    if (steps >= scene.nodes().size()) return std::nullopt;
    const domain::Node* member = scene.node(*at);
    if (member == nullptr || !member->parent) return std::nullopt;
    chain.push_back(*at);
    at = member->parent;
  }
  const auto resolved = layout::of(scene);
  base::Affine2 world;
  // The chain was gathered from the node upwards, so it is read in reverse and each parent's world
  // is ready for its child. For root > a > b > c it holds c, b, a and is composed as a, b, c.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    world = layout::world_of(resolved->get(*it), *scene.node(*it), world);
  }
  return world;
}

// A box for a group, which has none of its own: the union of its members' boxes, measured in the
// group's own coordinates so that the box turns and scales with the group. None when the group's
// chain is broken or no member has a box.
std::optional<hit::Hit> group_hit_record(const domain::Scene& scene, const domain::NodeId& group) {
  const std::optional<base::Affine2> world = group_world_transform(scene, group);
  if (!world) return std::nullopt;
  const base::Affine2 into_group = world->inverse();
  std::optional<domain::Bounds> box;
  for (const domain::NodeId& id : scene.subtree(group)) {
    // Locked or hidden members do not widen the box.
    if (!path_edit::reachable(scene, id)) continue;
    const std::optional<hit::Hit> found = hit::hit_for(scene, id);
    if (!found) continue;
    const hit::LocalBounds& b = found->bounds;
    // Created at the first member that counts, so an unset box after the loop means nothing was
    // found.
    if (!box) box = empty_bounds();
    // Two opposite corners are not enough once a rotation is involved. A unit square turned by 45
    // degrees sends (0, 0) and (1, 1) to points with the same x, a width of 0, while the other two
    // corners reach about 0.71 to either side.
    for (const base::Vec2 corner : {base::Vec2{b.x, b.y}, base::Vec2{b.x + b.width, b.y},
                                    base::Vec2{b.x, b.y + b.height}, base::Vec2{b.x + b.width, b.y + b.height}}) {
      // From the member's local space to the world, then from the world into the group's space.
      extend_box(*box, into_group.transform_point(found->transform.transform_point(corner)));
    }
  }
  if (!box) return std::nullopt;
  // The box stays local and travels with the group's world transform; readers such as `box_corner`
  // and `union_bounds_of` multiply the two.
  return hit::Hit{*world, group,
                  hit::LocalBounds{box->min_x, box->min_y, std::max(box->max_x - box->min_x, 0.0F),
                                   std::max(box->max_y - box->min_y, 0.0F)}};
}

}  // namespace

// ------------------------------------------------------------ entries

const domain::NodeId& SelectionEntry::node() const {
  // The reference points into this entry's own value, so it lasts no longer than the entry.
  if (const auto* flat = std::get_if<Flat>(&value)) return flat->hit.node;
  return std::get<Spatial>(value).node;
}

// Only a group falls back to the union of its members. Any other node without a hit record of its
// own, and an id the scene does not have, gives none.
std::optional<hit::Hit> hit_with_world_transform(const domain::Scene& scene, const domain::NodeId& node) {
  if (auto found = hit::hit_for(scene, node)) return found;
  const domain::Node* stored = scene.node(node);
  if (stored == nullptr || stored->data.get_if<domain::Group>() == nullptr) return std::nullopt;
  return group_hit_record(scene, node);
}

// The world position of the box's local top-left corner; under a rotation this need not be the
// leftmost or topmost point. A box starting at the origin needs only the translation, since a
// transform sends (0, 0) there. Group boxes can start elsewhere and take the full road.
base::Vec2 box_corner(const hit::Hit& hit) {
  if (hit.bounds.x == 0.0F && hit.bounds.y == 0.0F) return hit.transform.translation();
  return hit.transform.transform_point({hit.bounds.x, hit.bounds.y});
}

// The box around all entries in world coordinates, none for an empty list. Flat entries add their
// four transformed corners.
std::optional<domain::Bounds> union_bounds_of(const std::vector<SelectionEntry>& entries) {
  if (entries.empty()) return std::nullopt;
  domain::Bounds box = empty_bounds();
  for (const SelectionEntry& entry : entries) {
    if (const auto* flat = std::get_if<SelectionEntry::Flat>(&entry.value)) {
      const hit::LocalBounds& b = flat->hit.bounds;
      for (const base::Vec2 corner : {base::Vec2{b.x, b.y}, base::Vec2{b.x + b.width, b.y},
                                      base::Vec2{b.x, b.y + b.height}, base::Vec2{b.x + b.width, b.y + b.height}}) {
        extend_box(box, flat->hit.transform.transform_point(corner));
      }
      continue;
    }
    const auto& spatial = std::get<SelectionEntry::Spatial>(entry.value);
    // This box is already aligned to the world axes, so its two extreme corners suffice. Depth is
    // dropped: only x and y enter the union.
    extend_box(box, {spatial.bounds.min.x, spatial.bounds.min.y});
    extend_box(box, {spatial.bounds.max.x, spatial.bounds.max.y});
  }
  return box;
}

// Both the time and the distance must fit. A press at (10, 10) and one at (13, 14) 400 ms later
// are 5 apart and pair up; one at (10, 17) is 7 apart and does not. Without an earlier press the
// answer is no.
bool within_double_click_at(std::chrono::steady_clock::time_point now,
                            std::optional<std::chrono::steady_clock::time_point> last, base::Vec2 last_position,
                            base::Vec2 position) {
  if (!last) return false;
  // A `last` later than `now` counts as no time passed, leaving the distance to decide.
  const auto elapsed = *last > now ? std::chrono::steady_clock::duration::zero() : now - *last;
  if (elapsed > kDoubleClickSpan) return false;
  const float dx = position.x - last_position.x;
  const float dy = position.y - last_position.y;
  return std::hypot(dx, dy) <= kDoubleClickReach;
}

// ------------------------------------------------------ desk selection

SelectionOperations::SelectionOperations(EditorContext& context, const import::ImportedMeshes& meshes, ProtocolEdits& edits,
                             DocumentEdits& document, std::function<bool()> transform_dragging)
    : context_(context), session_(context.session), imported_meshes_(meshes), edits_(edits), document_(document),
      transform_dragging_(std::move(transform_dragging)) {}

// Null both when no scene is open and when the document has no scene under the open id, so callers
// need one test for the two.
const domain::Scene* SelectionOperations::open_scene() const {
  return session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
}

// Replaces the whole selection; a caller that wants to add must merge first. The change the
// session reports is handed straight to `document_changed`, so the selecting methods go through
// here rather than call the session themselves.
void SelectionOperations::set_selection(std::vector<domain::NodeId> nodes) {
  document_.document_changed(session_.set_selection(std::move(nodes)));
}

// What a node needs to count as selectable: a world box in a 3D scene, a hit record in a 2D one.
// The other selecting methods use an empty answer as the sign that there is nothing to select.
std::optional<SelectionEntry> SelectionOperations::selection_entry(const domain::NodeId& node) const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return std::nullopt;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    if (scene->node(node) == nullptr) return std::nullopt;
    import::ImportedMeshes meshes = imported_meshes_;
    // Collected anew on each call, so the bounds follow the scene as it stands; a loop over many
    // ids repeats this work for each.
    const scene3d::Collection collection = scene3d::collect(*scene, meshes);
    std::optional<pick::WorldBox> bounds = pick::node_bounds(collection.instances, node);
    if (!bounds) return std::nullopt;
    return SelectionEntry{SelectionEntry::Spatial{node, *bounds}};
  }
  // Measured on the drawn scene, with no overrides, rather than on the stored one. `drawn` may own
  // that scene, so it has to stay alive while `*drawn` is read.
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  std::optional<hit::Hit> found = hit_with_world_transform(*drawn, node);
  if (!found) return std::nullopt;
  return SelectionEntry{SelectionEntry::Flat{*found}};
}

// Ids that have no entry at the moment are left out, so the result can be shorter than the
// selection and must not be matched to it by index.
std::vector<SelectionEntry> SelectionOperations::selection_entries() const {
  std::vector<SelectionEntry> entries;
  for (const domain::NodeId& id : session_.selection()) {
    if (auto entry = selection_entry(id)) entries.push_back(std::move(*entry));
  }
  return entries;
}

// All or nothing: each id is checked before the selection is touched, and the first bad one is
// reported. With `add`, selection [a, b] and ids [b, c, c] give [a, b, c]; without it they give
// [b, c]. An empty list without `add` clears the selection.
std::expected<void, std::string> SelectionOperations::select_by_ids(const std::vector<domain::NodeId>& ids, bool add) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return std::unexpected(std::string("no scene is open"));
  for (const domain::NodeId& id : ids) {
    if (scene->node(id) == nullptr) return std::unexpected(fmt::format("no node {} in the open scene", id.to_string()));
    if (!path_edit::reachable(*scene, id)) {
      return std::unexpected(fmt::format("node {} is locked or hidden", id.to_string()));
    }
    if (!selection_entry(id)) return std::unexpected(fmt::format("node {} has nothing to select", id.to_string()));
  }
  std::vector<domain::NodeId> next = add ? session_.selection() : std::vector<domain::NodeId>{};
  for (const domain::NodeId& id : ids) {
    if (std::find(next.begin(), next.end(), id) == next.end()) next.push_back(id);
  }
  set_selection(std::move(next));
  return {};
}

// The lenient counterpart of `select_by_ids`: unsuitable ids and repeats are passed over without
// an error. If none is left, or no scene is open, the selection ends up empty.
void SelectionOperations::select_visible_ids(const std::vector<domain::NodeId>& ids) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  std::vector<domain::NodeId> next;
  for (const domain::NodeId& id : ids) {
    // The null test has to come first, as the next line dereferences `scene`.
    if (scene == nullptr || std::find(next.begin(), next.end(), id) != next.end()) continue;
    if (!path_edit::reachable(*scene, id) || !selection_entry(id)) continue;
    next.push_back(id);
  }
  set_selection(std::move(next));
}

// A node with nothing to select clears the selection; the old one is not kept.
void SelectionOperations::select_only(const domain::NodeId& node) {
  if (selection_entry(node)) {
    set_selection({node});
    return;
  }
  set_selection({});
}

// ------------------------------------------------- handles and hit tests

std::optional<NodeHandle> SelectionOperations::node_handle(const domain::NodeId& node) const {
  // Built on the same measurements as `selection_entry`. A handle carries exactly one of its two
  // boxes: the world box in a 3D scene, the hit record in a 2D one.
  const domain::Scene* scene = open_scene();
  if (scene == nullptr || scene->node(node) == nullptr) return std::nullopt;
  if (scene->kind() == domain::SceneKind::ThreeD) {
    import::ImportedMeshes meshes = imported_meshes_;
    const scene3d::Collection collection = scene3d::collect(*scene, meshes);
    std::optional<pick::WorldBox> bounds = pick::node_bounds(collection.instances, node);
    if (!bounds) return std::nullopt;
    return NodeHandle{node, std::nullopt, bounds};
  }
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  std::optional<hit::Hit> found = hit_with_world_transform(*drawn, node);
  if (!found) return std::nullopt;
  return NodeHandle{node, std::move(found), std::nullopt};
}

// Finds the innermost node under the point, then climbs to the direct child of the container in
// force. With root > A > B > C and C under the pointer, the answer is A; once A is entered, it is
// B. 2D scenes only.
std::optional<NodeHandle> SelectionOperations::canvas_hit(base::Vec2 p) const {
  const domain::Scene* scene = open_scene();
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return std::nullopt;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  domain::NodeId root = drawn->root();
  // An entered container that the drawn scene does not have is ignored, and the whole scene is
  // searched.
  if (entered_container_ && drawn->node(*entered_container_) != nullptr) root = *entered_container_;
  const std::optional<hit::Hit> found = hit::hit_test_within(*drawn, root, p.x, p.y);
  if (!found) return std::nullopt;
  // Groups and frames are taken whole until they are entered.
  domain::NodeId node = found->node;
  // Bounded by the node count, so a parent cycle cannot hang the climb.
  for (std::size_t steps = 0; steps <= drawn->nodes().size(); ++steps) {
    const domain::Node* at = drawn->node(node);
    if (at == nullptr || !at->parent || *at->parent == root) break;
    node = *at->parent;
  }
  // The first hit described the inner node; the one climbed to needs its own box and transform.
  std::optional<hit::Hit> whole = hit_with_world_transform(*drawn, node);
  if (!whole) return std::nullopt;
  return NodeHandle{node, std::move(whole), std::nullopt};
}

namespace {

// The node's world matrix: its own 3D transform and then each ancestor's
// below the scene root; none with a missing node or after more steps than
// the scene has nodes.
std::optional<base::Mat4> world_matrix_3d(const domain::Scene& scene, const domain::NodeId& id) {
  base::Mat4 world;
  std::optional<domain::NodeId> at = id;
  std::size_t steps = 0;
  while (at && *at != scene.root()) {
    const domain::Node* node = scene.node(*at);
    if (node == nullptr || ++steps > scene.nodes().size()) return std::nullopt;
    // The ancestor's matrix goes on the left, so a point passes through the node's own transform
    // first: for c inside b the product is B * C.
    world = node->transform.matrix() * world;
    at = node->parent;
  }
  return world;
}

// The matrix's three axis columns, each of unit length; none when one has
// no finite positive reciprocal length.
std::optional<std::array<base::Vec3, 3>> unit_axes(const base::Mat4& matrix) {
  std::array<base::Vec3, 3> axes;
  for (int c = 0; c < 3; ++c) {
    const base::Mat4::Column column = matrix.column(c);
    // A column (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero column gives an infinite
    // reciprocal and one whose squares overflow gives 0; both are refused below, as is NaN. Signs
    // survive, so a mirrored axis keeps its direction.
    const float reciprocal = 1.0F / std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
    if (!std::isfinite(reciprocal) || reciprocal <= 0.0F) return std::nullopt;
    axes[static_cast<std::size_t>(c)] = {column[0] * reciprocal, column[1] * reciprocal, column[2] * reciprocal};
  }
  return axes;
}

}  // namespace

// Gathers the selected nodes the gizmo acts on and places it at the middle of their joint box, not
// at the mean of their centres: spans 0 to 2 and 4 to 10 on x give 5, not 4. None when no selected
// node qualifies.
std::optional<GizmoTarget> SelectionOperations::gizmo_target(GizmoMode mode) const {
  const domain::Scene* scene = open_scene();
  if (scene == nullptr || scene->kind() != domain::SceneKind::ThreeD || session_.selection().empty()) return std::nullopt;
  import::ImportedMeshes meshes = imported_meshes_;
  const scene3d::Collection collection = scene3d::collect(*scene, meshes);
  std::optional<pick::WorldBox> box;
  GizmoTarget target;
  for (const domain::NodeId& node : session_.selection()) {
    // Locked or hidden nodes, and those without bounds, neither join the target nor shift its
    // centre.
    if (!path_edit::reachable(*scene, node)) continue;
    const std::optional<pick::WorldBox> bounds = pick::node_bounds(collection.instances, node);
    if (!bounds) continue;
    target.nodes.push_back(node);
    if (!box) {
      box = bounds;
      continue;
    }
    box->min = {std::min(box->min.x, bounds->min.x), std::min(box->min.y, bounds->min.y),
                std::min(box->min.z, bounds->min.z)};
    box->max = {std::max(box->max.x, bounds->max.x), std::max(box->max.y, bounds->max.y),
                std::max(box->max.z, bounds->max.z)};
  }
  if (!box) return std::nullopt;
  target.centre = {(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, (box->min.z + box->max.z) / 2};
  // Scaling works along a node's own axes, and the first selected node supplies them for the whole
  // target. If they cannot be had, there is no target at all; other modes keep the axes
  // `GizmoTarget` starts with.
  if (mode == GizmoMode::Scale) {
    const std::optional<base::Mat4> world = world_matrix_3d(*scene, session_.selection().front());
    const std::optional<std::array<base::Vec3, 3>> own = world ? unit_axes(*world) : std::nullopt;
    if (!own) return std::nullopt;
    target.axes = *own;
  }
  return target;
}

// ------------------------------------------------ the entered container

void SelectionOperations::leave_container() {
  // Read before the reset, which would erase it. A value here also proves that a scene is open,
  // which the dereference of the open id below relies on.
  const std::optional<domain::NodeId> left = entered_container();
  entered_container_.reset();
  if (!left) return;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  const domain::Node* node = scene != nullptr ? scene->node(*left) : nullptr;
  // Goes up one level only. With root > A > B, leaving B enters A and selects B; leaving A enters
  // nothing, since the root is expressed by an empty field, and selects A.
  if (node != nullptr && node->parent && *node->parent != scene->root()) entered_container_ = node->parent;
  set_selection({*left});
  spdlog::info("left a container node={}", left->to_string());
  context_.redraw.request_redraw();
}

// The stored id can outlive its node or belong to another scene, so it is checked at each reading.
// It is hidden, not cleared: if the node comes back, the container counts as entered again.
std::optional<domain::NodeId> SelectionOperations::entered_container() const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (!entered_container_ || scene == nullptr || scene->node(*entered_container_) == nullptr) return std::nullopt;
  return entered_container_;
}

// None means the node is missing; a node without children gives an empty list.
std::optional<std::vector<domain::NodeId>> SelectionOperations::node_children(const domain::NodeId& node) const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Node* found = scene != nullptr ? scene->node(node) : nullptr;
  if (found == nullptr) return std::nullopt;
  return found->children;
}

// Without an open scene this is a default id that stands for no node.
domain::NodeId SelectionOperations::creation_parent() const {
  if (auto container = entered_container()) return *container;
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  return scene != nullptr ? scene->root() : domain::NodeId{};
}

std::vector<domain::NodeId> SelectionOperations::selection_parents() const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  std::vector<domain::NodeId> parents;
  if (scene == nullptr) return parents;
  for (const domain::NodeId& id : session_.selection()) {
    const domain::Node* node = scene->node(id);
    // Nodes directly under the root add nothing, so the root itself is never offered as a parent
    // to select.
    if (node == nullptr || !node->parent || *node->parent == scene->root()) continue;
    // Siblings give their parent once each; selecting drops the repeats.
    parents.push_back(*node->parent);
  }
  return parents;
}

std::vector<domain::NodeId> SelectionOperations::selection_children() const {
  std::vector<domain::NodeId> children;
  for (const domain::NodeId& id : session_.selection()) {
    for (const domain::NodeId& child : node_children(id).value_or(std::vector<domain::NodeId>{})) {
      if (std::ranges::find(children, child) == children.end()) children.push_back(child);
    }
  }
  return children;
}

// ------------------------------------------------------- description

protocol::Reply SelectionOperations::describe_selection() const {
  // Rows follow the selection's order, leaving out nodes that cannot be described. With no scene
  // open the reply is an empty list, not a refusal.
  protocol::Event::Nodes nodes;
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene != nullptr) {
    const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
    for (const domain::NodeId& id : session_.selection()) {
      if (auto view = describe_node(session_.document(), *scene, *drawn, id, node_depth(*scene, id))) {
        nodes.rows.push_back(std::move(*view));
      }
    }
  }
  return protocol::Reply{protocol::Reply::State{{protocol::Event{std::move(nodes)}}}};
}

}  // namespace florn::renderer::window
