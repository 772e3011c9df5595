// "align" and "distribute": sibling boxes lined up or evenly spaced by the
// layout's alignment services, the moves recorded as one batch. The box
// collection `sibling_boxes` is shared with grouping.

#include <utility>
#include <vector>

#include "domain/layout/alignment.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;

constexpr char kNoBox[] = "node {} has no box to line up";
constexpr char kAlignPlaced[] = "node {} is positioned by its parent's auto layout and cannot be moved";
constexpr char kOneParent[] =
    "every node in {} must share one parent; these boxes are measured against different origins";
constexpr char kAtRoot[] =
    "node {} is at the scene root; one node aligns within its parent, and the canvas has no edges";
constexpr char kParentNoBox[] = "parent {} has no box to align within";
constexpr char kNoNodes[] = "an alignment names no nodes";

// The box one node aligns within: its parent's own local space.
std::variant<domain::layout::align::Rect, protocol::Reply> alignment_parent_box(const domain::Scene& scene,
                                                                                 const domain::NodeId& node) {
  // The parent is looked up through the scene and its size through the resolved layout, so an
  // answer needs both: a parent other than the root, and a frame for it.
  const domain::Node* found = scene.node(node);
  // A missing node, a node with no parent and a direct child of the root all end in this one
  // refusal, because none of them has a parent box. The tests run left to right, so found is
  // checked before it is read.
  if (found == nullptr || !found->parent || *found->parent == scene.root()) return refuse(kAtRoot, node);
  const std::optional<domain::layout::ResolvedFrame> frame = layout::of(scene)->get(*found->parent);
  if (!frame) return refuse(kParentNoBox, *found->parent);
  // The origin is zero because child positions are written in the parent's own space. A parent 200
  // wide and 100 high that sits at x 300 gives {0, 0, 200, 100}; using its x as well would shift
  // the child by 300 too much.
  return domain::layout::align::Rect{0.0F, 0.0F, frame->width, frame->height};
}

// The placements as one batch of transform changes, or the report of the
// first node when nothing moves.
EditOutcome placement_commands(const VerbScene& at, const std::vector<domain::NodeId>& nodes,
                               const std::vector<domain::layout::NodePosition>& placements) {
  // An empty list passes through sibling_boxes without a refusal, so it is caught here, before
  // front() is called on it.
  if (nodes.empty()) return protocol::Reply::refused(kNoNodes);
  const domain::NodeId subject = nodes.front();
  std::vector<cmd::Command> moves;
  for (const domain::layout::NodePosition& place : placements) {
    const domain::Node* node = at.scene.node(place.node);
    if (node == nullptr) continue;
    // SetTransform carries a whole transform, so the node's present one is copied and just x and y
    // are replaced. Rotation, scale and z stay as they were.
    domain::Transform3 transform = node->transform;
    transform.translation.x = place.x;
    transform.translation.y = place.y;
    moves.emplace_back(cmd::SetTransform{at.id(), place.node, transform});
  }
  // With no placement to apply, the answer is the first node's report instead of a batch with no
  // commands in it.
  if (moves.empty()) return at.report(subject);
  return EditOutcome(subject, cmd::Batch(std::move(moves)));
}

}  // namespace

// Boxes come back in the order of nodes, and the first node that fails a check ends the collection
// with its refusal. An empty nodes list gives an empty box list, so callers deal with that case.
// The text in what fills the refusal about parents, as in "every node in an alignment must share
// one parent".
std::variant<std::vector<domain::layout::Item>, protocol::Reply> sibling_boxes(
    const domain::Scene& scene, const std::vector<domain::NodeId>& nodes, std::string_view what) {
  const std::shared_ptr<const domain::layout::Resolved> resolved = layout::of(scene);
  std::vector<domain::layout::Item> boxes;
  // Two levels of optional: the outer one says whether a first node has been met, the inner one is
  // that node's parent, which may itself be absent. With one level, "no node yet" and "a node
  // without a parent" would look the same.
  std::optional<std::optional<domain::NodeId>> parent;
  for (const domain::NodeId& id : nodes) {
    const domain::Node* node = scene.node(id);
    if (node == nullptr) return refuse(edit_texts::kNoNode, id);
    const std::optional<domain::layout::ResolvedFrame> frame = resolved->get(id);
    if (!frame) return refuse(kNoBox, id);
    if (frame->placed) return refuse(kAlignPlaced, id);
    if (!parent) parent = node->parent;
    if (*parent != node->parent) return refuse(kOneParent, what);
    boxes.push_back(domain::layout::Item{id, *frame});
  }
  return boxes;
}

// Two or more boxes are aligned against each other; a single box has nothing to line up with, so
// it is aligned within its parent. An empty list also takes the first branch and is refused in
// placement_commands.
EditOutcome execute(const VerbScene& at, E::Align& edit) {
  auto collected = sibling_boxes(at.scene, edit.nodes, "an alignment");
  if (auto* refused = std::get_if<protocol::Reply>(&collected)) return std::move(*refused);
  const auto& boxes = std::get<std::vector<domain::layout::Item>>(collected);
  if (boxes.size() != 1) {
    return placement_commands(at, edit.nodes, domain::layout::align::aligned(boxes, edit.alignment));
  }
  auto within = alignment_parent_box(at.scene, boxes.front().node);
  if (auto* refused = std::get_if<protocol::Reply>(&within)) return std::move(*refused);
  return placement_commands(
      at, edit.nodes,
      domain::layout::align::aligned_within(boxes, std::get<domain::layout::align::Rect>(within), edit.alignment));
}

// Unlike an alignment, a distribution has no special case for one box: the boxes go straight to
// distributed, and if that returns no placements the reply is the first node's report.
EditOutcome execute(const VerbScene& at, E::Distribute& edit) {
  auto collected = sibling_boxes(at.scene, edit.nodes, "a distribution");
  if (auto* refused = std::get_if<protocol::Reply>(&collected)) return std::move(*refused);
  const auto& boxes = std::get<std::vector<domain::layout::Item>>(collected);
  return placement_commands(at, edit.nodes, domain::layout::align::distributed(boxes, edit.axis));
}

}  // namespace florn::renderer::window::verbs
