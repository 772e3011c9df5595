// Selection edit actions: toggle mask, duplicate, group, ungroup, auto
// layout, nudge and align over every selected node, as protocol edits
// applied inside one gesture (one undo step), then selecting what the
// action made.

#include <algorithm>
#include <iterator>
#include <utility>

#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

namespace {

// Whether `node` has an ancestor among `targets`, walking at most as many
// steps as the scene has nodes (a cycle reads as no ancestor).
bool under_any(const domain::Scene& scene, const domain::NodeId& node, const std::vector<domain::NodeId>& targets) {
  // The search starts at the parent, so a target is not counted as lying under itself.
  const domain::Node* at = scene.node(node);
  for (std::size_t steps = 0; at != nullptr && at->parent && steps < scene.nodes().size(); ++steps) {
    if (std::ranges::find(targets, *at->parent) != targets.end()) return true;
    at = scene.node(*at->parent);
  }
  return false;
}

// Looks at the direct parent only; an auto layout further up does not count.
bool in_auto_layout_frame(const domain::Scene& scene, const domain::Node& node) {
  if (!node.parent) return false;
  const domain::Node* parent = scene.node(*node.parent);
  const auto* frame = parent != nullptr ? parent->data.get_if<domain::Frame>() : nullptr;
  return frame != nullptr && frame->auto_layout.has_value();
}

// Whether the sibling a restack would trade places with is one of the
// targets, among the siblings as they stand in `document` now.
bool trades_with_target(const domain::Document& document, const domain::SceneId& scene_id,
                        const protocol::Edit::Restack& restack, const std::vector<domain::NodeId>& targets) {
  const domain::Scene* scene = document.scene(scene_id);
  const domain::Node* node = scene != nullptr ? scene->node(restack.node) : nullptr;
  const domain::Node* parent = node != nullptr && node->parent ? scene->node(*node->parent) : nullptr;
  if (parent == nullptr) return false;
  const auto& siblings = parent->children;
  const auto at = std::ranges::find(siblings, restack.node);
  if (at == siblings.end()) return false;
  const bool backward = restack.order == domain::ZOrder::Backward;
  // At the end of the list there is no neighbour to trade with, and this test also keeps `at - 1`
  // and `at + 1` below inside the list.
  if (backward ? at == siblings.begin() : at + 1 == siblings.end()) return false;
  const domain::NodeId& other = backward ? *(at - 1) : *(at + 1);
  return std::ranges::find(targets, other) != targets.end();
}

}  // namespace

protocol::Reply SelectionOperations::selection_action_reply(const SelectionAction& action) {
  auto applied = apply_selection_action(action);
  if (!applied) return protocol::Reply::refused(applied.error());
  return protocol::Reply{protocol::Reply::Ok{}};
}

// Works in two stages: the edits are planned from the scene as it stands, then applied inside one
// gesture that is dropped at the first refusal. Nothing is changed before the gesture begins.
std::expected<void, std::string> SelectionOperations::apply_selection_action(const SelectionAction& action) {
  using K = SelectionAction::Kind;
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return std::unexpected(std::string("no active scene"));

  std::vector<domain::NodeId> targets;
  for (const domain::NodeId& id : session_.selection()) {
    // A frame's auto layout decides where its children sit, so aligning them is skipped unless
    // they are positioned absolutely. If that leaves no target, the answer is the same error as
    // for an empty selection.
    if (action.kind == K::Align) {
      const domain::Node* node = scene->node(id);
      if (node != nullptr && in_auto_layout_frame(*scene, *node) &&
          node->layout_position != domain::LayoutPosition::Absolute) {
        continue;
      }
    }
    targets.push_back(id);
  }
  if (targets.empty()) return std::unexpected(std::string("shortcut requires a selection"));
  // A node with a selected ancestor is left to that ancestor. Otherwise nudging a frame and its
  // child by 10 would shift the child by 20 on the canvas.
  std::vector<domain::NodeId> top;
  for (const domain::NodeId& id : targets) {
    if (!under_any(*scene, id, targets)) top.push_back(id);
  }
  // Targets are put in the scene's tree order, so the result does not depend on the order of
  // selecting. An id not found in the tree gets the position past the end and sorts last.
  const std::vector<domain::NodeId> order = scene->subtree(scene->root());
  const auto position = [&](const domain::NodeId& id) {
    return static_cast<std::size_t>(std::ranges::find(order, id) - order.begin());
  };
  std::ranges::stable_sort(top, {}, position);

  // The edits, in target order.
  std::vector<protocol::Edit> edits;
  // Filled while planning, because the children must be read from the group before it is
  // dissolved.
  std::vector<domain::NodeId> former_children;
  switch (action.kind) {
    case K::ToggleMask:
      for (const domain::NodeId& id : top) {
        const domain::Node* node = scene->node(id);
        // Each node flips its own state, so a mixed selection stays mixed.
        edits.push_back(protocol::Edit{protocol::Edit::Mask{id, node == nullptr || !node->mask}});
      }
      break;
    case K::Duplicate:
      for (const domain::NodeId& id : top) edits.push_back(protocol::Edit{protocol::Edit::Duplicate{id}});
      break;
    case K::Group:
      edits.push_back(protocol::Edit{protocol::Edit::Group{"", top}});
      break;
    case K::Ungroup:
      for (const domain::NodeId& id : top) {
        edits.push_back(protocol::Edit{protocol::Edit::Ungroup{id}});
        if (const domain::Node* node = scene->node(id)) {
          former_children.insert(former_children.end(), node->children.begin(), node->children.end());
        }
      }
      break;
    case K::AutoLayout:
      for (const domain::NodeId& id : top) {
        edits.push_back(protocol::Edit{protocol::Edit::AutoLayout{
            id, action.add ? std::optional(domain::AutoLayout{}) : std::nullopt}});
      }
      break;
    case K::Nudge: {
      // Moving forward, the last sibling must go first. With [a, b, c, d] and a, b selected, b
      // trades with c and then a with c, giving [c, a, b, d]. In the other order a would be held
      // back by its selected neighbour b, and only b would move.
      if ((action.dx > 0 || action.dy > 0) && top.size() >= 2) std::ranges::reverse(top);
      const auto resolved = layout::of(*scene);
      const bool backward = action.dx < 0 || action.dy < 0;
      for (const domain::NodeId& id : top) {
        const domain::Node* node = scene->node(id);
        if (node == nullptr) continue;
        const auto frame = resolved->get(id);
        // The layout sets this node's position, so a nudge changes its place among its siblings
        // instead of its coordinates.
        if (frame && frame->placed) {
          edits.push_back(protocol::Edit{
              protocol::Edit::Restack{id, backward ? domain::ZOrder::Backward : domain::ZOrder::Forward}});
          continue;
        }
        // `Move` takes the new position, not the distance: a node at x 40 nudged by 1 is sent to
        // 41.
        edits.push_back(protocol::Edit{protocol::Edit::Move{id, node->transform.translation.x + action.dx,
                                                            node->transform.translation.y + action.dy}});
      }
      break;
    }
    case K::Align:
      edits.push_back(protocol::Edit{protocol::Edit::Align{action.align, top}});
      break;
  }

  // The refusals come before the gesture is opened, so returning here leaves nothing to undo.
  if (session_.gesture()) return std::unexpected(std::string("a gesture is already open"));
  const SessionLocks locks = document_.session_locks();
  if (locks.save_committing) return std::unexpected(MutationError::SaveInProgress{}.message());
  if (locks.playback) return std::unexpected(std::string("document replacement is disabled during prototype playback"));
  if (transform_dragging_() || locks.gizmo_drag) return std::unexpected(MutationError::GizmoDrag{}.message());
  // Once this succeeds, each way out must abort or commit the gesture.
  if (auto begun = session_.begin_gesture(locks); !begun) return std::unexpected(begun.error().message());

  std::vector<domain::NodeId> created;
  // Edits run one after another and each sees the results of those before it. The restack test
  // therefore looks the scene up in the session's document again instead of using `scene` from the
  // planning stage.
  for (protocol::Edit& edit : edits) {
    // A neighbour that moves too, as the siblings stand now, is left to
    // trade places itself: selected neighbours move together.
    if (const auto* restack = std::get_if<protocol::Edit::Restack>(&edit.value);
        restack != nullptr && trades_with_target(session_.document(), *session_.open_scene(), *restack, top)) {
      continue;
    }
    std::optional<protocol::Reply> reply = edits_.apply_edit(std::move(edit));
    // No reply counts as applied, with no nodes to report.
    if (reply) {
      if (const auto* refused = std::get_if<protocol::Reply::Refused>(&reply->value)) {
        const std::string text = refused->message;
        // One refusal ends the whole action, and `document_changed` hears of the abort before the
        // error is returned.
        DocumentChange change;
        (void)session_.abort_gesture(change);
        document_.document_changed(change);
        return std::unexpected(text);
      }
      std::ranges::copy(reported_nodes(*reply), std::back_inserter(created));
    }
  }
  DocumentChange change;
  auto committed = session_.commit_gesture(change);
  // Runs before the result is tested, so the change is passed on even when the commit fails.
  document_.document_changed(change);
  if (!committed) return std::unexpected(committed.error().message());
  // Selecting waits for the commit, so the new nodes are measured in the finished scene. Nodes
  // that are hidden, locked or without a box are dropped from the new selection. The remaining
  // actions do not select anything here.
  if (action.kind == K::Duplicate || action.kind == K::Group) select_visible_ids(created);
  if (action.kind == K::Ungroup) select_visible_ids(former_children);
  return {};
}

}  // namespace florn::renderer::window
