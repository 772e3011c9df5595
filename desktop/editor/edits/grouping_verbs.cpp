// "group" and "ungroup": sibling nodes wrapped in a new group, or a group's
// children handed to its parent, without moving anything on the canvas;
// each one batch, so one undo step.

#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "application/exports/exporter_utilities.hpp"
#include "domain/layout/group.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "editor/edits/rules/edit_rules.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;

// The id fills the braces when the refusal is built.
constexpr char kGroupNamedTwice[] = "node {} is named twice; a node can only be in one group";
constexpr char kGroupRoot[] = "the scene root cannot be grouped; name the nodes under it";
constexpr char kGroupEmpty[] = "a group must name at least one node";
constexpr char kUngroup2d[] = "a group is only taken away in a 2D scene";
constexpr char kNotGroup[] = "node {} is a {} and not a group; only a group can be taken away";
// The numbered braces repeat one id, so the text spells out both calls with the node already
// filled in.
constexpr char kTransformed[] =
    "group {0} carries a rotation or a scale, which its children have no way to store; clear both with "
    "set_node_rotation({0}, 0) and set_node_scale({0}, 1, 1) first";
constexpr char kRootNotGroup[] = "the scene root is not a group and cannot be taken away";
constexpr char kEmptyGroup[] = "group {0} holds nothing to release; delete_node({0}) is what removes an empty group";

// The index among the parent's children, or nothing when the node is not one of them, so callers
// choose their own fallback.
std::optional<std::size_t> child_position(const domain::Node& parent, const domain::NodeId& child) {
  const auto found = std::find(parent.children.begin(), parent.children.end(), child);
  if (found == parent.children.end()) return std::nullopt;
  return static_cast<std::size_t>(found - parent.children.begin());
}

}  // namespace

// All checks come before the first command is built, so a refusal leaves no partial batch. The
// scene is only read here; the returned batch carries the changes and the new group's id as its
// subject.
EditOutcome execute(const VerbScene& at, E::Group& edit) {
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(edit_texts::kGroup2d);
  std::set<domain::NodeId> met;
  for (const domain::NodeId& id : edit.nodes) {
    // insert reports false for an id already in the set, so the first repeated id is the one
    // named.
    if (!met.insert(id).second) return refuse(kGroupNamedTwice, id);
  }
  if (met.contains(at.root())) return protocol::Reply::refused(kGroupRoot);
  const domain::Node* first = edit.nodes.empty() ? nullptr : at.scene.node(edit.nodes.front());
  if (first == nullptr) return protocol::Reply::refused(kGroupEmpty);
  // The first node named decides the parent that receives the group.
  const domain::NodeId parent_id = first->parent.value_or(at.root());
  const domain::Node* parent = at.scene.node(parent_id);

  // Stacking order under the parent; nodes elsewhere sort last, as given.
  const std::vector<domain::NodeId> sorted = rules::grouping_order(at.scene, edit.nodes);

  // Gives either the boxes or a ready refusal, which is passed on unchanged.
  auto collected = sibling_boxes(at.scene, sorted, "a group");
  if (auto* refused = std::get_if<protocol::Reply>(&collected)) return std::move(*refused);
  const auto& boxes = std::get<std::vector<domain::layout::Item>>(collected);
  const std::optional<domain::layout::group::Enclosure> enclosure = domain::layout::group::enclose(boxes);
  if (!enclosure) return protocol::Reply::refused(kGroupEmpty);

  // The group goes in at the place of its topmost member. With children P, Q, R, S and Q and S
  // grouped, the places are 1 and 3, so it is inserted at 3; once Q and S have moved inside, the
  // parent holds P, R and the group.
  std::optional<std::size_t> highest;
  for (const domain::NodeId& id : sorted) {
    if (std::optional<std::size_t> index = parent != nullptr ? child_position(*parent, id) : std::nullopt) {
      highest = std::max(highest.value_or(0), *index);
    }
  }

  domain::Node group = application::exports::new_node_named(edit.name.empty() ? "Group" : edit.name,
                                                            domain::NodeData{domain::Group{}});
  // The group sits at the enclosure's origin and its members are then stored relative to it. For a
  // member at x 200 to stay put under an origin of 150, its own x has to become 50.
  group.transform.translation = {enclosure->origin_x, enclosure->origin_y, 0.0F};
  group.sizing.width.mode = domain::SizingMode::Hug;
  group.sizing.height.mode = domain::SizingMode::Hug;
  // Kept because the group is moved into the insert command below, while the reparenting steps
  // still need its id.
  const domain::NodeId group_id = group.id;

  std::vector<cmd::Command> steps;
  // Must be the first step, as every later one names the group as parent.
  steps.emplace_back(cmd::InsertNode{at.id(), parent_id, highest ? *highest : kAppend, std::move(group)});
  // Member i of the enclosure belongs to sorted[i], so both must keep the same order; using i as
  // the child index also preserves the stacking inside the group.
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const domain::Node* node = at.scene.node(sorted[i]);
    steps.emplace_back(cmd::ReparentNode{at.id(), sorted[i], group_id, i});
    steps.push_back(translated(at.id(), *node, enclosure->members[i].x, enclosure->members[i].y));
  }
  return EditOutcome(group_id, cmd::Batch(std::move(steps)));
}

// The reverse of grouping: children take the group's place among its siblings, and its offset is
// added to theirs.
EditOutcome execute(const VerbScene& at, E::Ungroup& edit) {
  if (at.scene.kind() != domain::SceneKind::TwoD) return protocol::Reply::refused(kUngroup2d);
  const domain::Node* group = at.scene.node(edit.node);
  if (group == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  if (group->data.get_if<domain::Group>() == nullptr) return refuse(kNotGroup, edit.node, group->data.kind_name());
  const domain::Transform3& own = group->transform;
  // An exact comparison with the identity, without tolerance: a scale of 1.001 is refused, and so
  // is a rotation with w at -1.
  const bool plain = own.rotation.x == 0.0F && own.rotation.y == 0.0F && own.rotation.z == 0.0F &&
                     own.rotation.w == 1.0F && own.scale.x == 1.0F && own.scale.y == 1.0F && own.scale.z == 1.0F;
  if (!plain) return refuse(kTransformed, edit.node);
  if (!group->parent) return protocol::Reply::refused(kRootNotGroup);
  if (group->children.empty()) return refuse(kEmptyGroup, edit.node);

  const domain::NodeId parent_id = *group->parent;
  const domain::Node* parent = at.scene.node(parent_id);
  // Falls back to the front of the list when the group cannot be found under its parent.
  const std::size_t place = parent != nullptr ? child_position(*parent, edit.node).value_or(0) : 0;
  std::vector<domain::layout::NodePosition> members;
  for (const domain::NodeId& child : group->children) {
    if (const domain::Node* node = at.scene.node(child)) {
      members.push_back({child, node->transform.translation.x, node->transform.translation.y});
    }
  }
  const std::vector<domain::layout::NodePosition> released =
      domain::layout::group::release(members, own.translation.x, own.translation.y);
  std::vector<cmd::Command> steps;
  // Child i lands at place + i, which pushes the group along. With P, G, Q and G holding a and b,
  // place is 1: a goes to 1, b to 2, giving P, a, b, G, Q, and removing G leaves P, a, b, Q.
  for (std::size_t i = 0; i < released.size(); ++i) {
    const domain::Node* node = at.scene.node(released[i].node);
    steps.emplace_back(cmd::ReparentNode{at.id(), released[i].node, parent_id, place + i});
    steps.push_back(translated(at.id(), *node, released[i].x, released[i].y));
  }
  // Last, so that the children have left the group before it goes.
  steps.emplace_back(cmd::RemoveNode{at.id(), edit.node});
  // The first released child stands for the result, since the group is gone once the batch has
  // run.
  const domain::NodeId subject = released.empty() ? edit.node : released.front().node;
  return EditOutcome(subject, cmd::Batch(std::move(steps)));
}

}  // namespace florn::renderer::window::verbs
