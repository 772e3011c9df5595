/*
 * Runs point editing of a path on top of a session that the host stores. Entering creates the
 * session, each pointer move recomputes the geometry from the snapshot taken at the press, and the
 * release commits or abandons the gesture. Each geometry change goes to the host as a command, so
 * the document is never written here. Because the document, selection or gesture can change
 * between calls, a move first settles the session, and later steps look it up again after calling
 * the host.
 */
#include "editor/path_edit/path_point_editing.hpp"

#include <utility>

#include "domain/geometry/path.hpp"
#include "editor/path_edit/path_edit_geometry.hpp"

namespace florn::renderer::window::path_edit {

namespace {

// In scene units, unlike the double click distance below, which is in points and scaled by the
// current zoom.
constexpr float kStillDistance = 0.001F;
constexpr float kDoubleClickPoints = 6.0F;

const domain::Path* path_of(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  return found != nullptr ? found->data.get_if<domain::Path>() : nullptr;
}

// Whether a press of this kind holds an open gesture.
bool holds_gesture(const PathEditPress& press) { return !std::holds_alternative<PathEditPress::Marquee>(press.kind); }

// The node must be the whole selection; being one of several selected nodes is not enough.
bool only_selected(const PathEditHost& host, const domain::NodeId& node) {
  const std::vector<domain::NodeId> selected = host.selected_node_ids();
  return selected.size() == 1 && selected.front() == node;
}

PathEditRefusal refusal(std::string text) { return PathEditRefusal{std::move(text)}; }

}  // namespace

std::optional<PathEditTarget> path_edit_target(PathEditHost& host) {
  const std::optional<PathEditSession>& session = host.path_edit_session();
  if (!session) return std::nullopt;
  // With no scene open, the empty optional compares unequal to the session's scene, so that case
  // is refused here too.
  if (host.open_scene() != session->scene || !only_selected(host, session->node)) return std::nullopt;
  const domain::Scene* scene = host.document().scene(session->scene);
  if (scene == nullptr) return std::nullopt;
  const domain::Path* path = path_of(*scene, session->node);
  if (path == nullptr) return std::nullopt;
  // Asks the host for the current transform instead of using the one stored in the session, and
  // demands an inverse, since without one scene positions cannot be mapped back into the path.
  const std::optional<base::Affine2> world = host.world_transform(session->node);
  if (!world || !finite_inverse(*world)) return std::nullopt;
  return PathEditTarget{path->subpaths, *world};
}

bool enter_path_edit(PathEditHost& host, const domain::NodeId& node) {
  const std::optional<domain::SceneId> open = host.open_scene();
  // An open gesture blocks entry, so a new session never starts in the middle of another drag.
  if (!open || host.gesture_open()) return false;
  const domain::Scene* scene = host.document().scene(*open);
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return false;
  if (!reachable(*scene, node) || path_of(*scene, node) == nullptr) return false;
  host.select_tool();
  // The session lives only while its node is the sole selection; without this call the next
  // `settle_path_edit` would drop it.
  host.select_only(node);
  // A node without a world transform gets the default one. Drags map the pointer through this
  // stored value.
  host.path_edit_session() = PathEditSession{node, *open, host.world_transform(node).value_or(base::Affine2{}),
                                             std::nullopt, std::nullopt, {}};
  host.forget_last_click();
  return true;
}

void settle_path_edit(PathEditHost& host) {
  std::optional<PathEditSession>& session = host.path_edit_session();
  if (!session) return;
  const domain::Scene* scene = host.document().scene(session->scene);
  const domain::Path* path = scene != nullptr ? path_of(*scene, session->node) : nullptr;
  const bool fits = host.open_scene() == session->scene && only_selected(host, session->node) && scene != nullptr &&
                    reachable(*scene, session->node) && path != nullptr;
  if (fits) {
    // The path may have lost points since they were selected, for example through an undo, so
    // references past its end are dropped. The session and its pending press stay.
    std::erase_if(session->selected, [&](const PointRef& ref) { return !refers_to_point(path->subpaths, ref); });
    return;
  }
  // Must be read before the reset, which destroys the press. The gesture is abandoned after the
  // reset, so the host no longer finds a session while it does so.
  const bool drag_pending = session->pending && holds_gesture(*session->pending);
  session.reset();
  if (drag_pending) host.abandon_gesture();
}

void drag_path_edit(PathEditHost& host) {
  settle_path_edit(host);
  if (!host.path_edit_session() || !host.path_edit_session()->pending) return;
  // The press is taken out while the step is worked out. Returning early below therefore discards
  // it, and the other paths put it back before the geometry is applied.
  PathEditPress press = std::move(*host.path_edit_session()->pending);
  host.path_edit_session()->pending.reset();
  if (holds_gesture(press) && !host.gesture_open()) return;  // the gesture was closed elsewhere: the press is gone

  const base::Vec2 pointer = host.pointer_scene_position();
  const PathEditSession& session = *host.path_edit_session();
  const base::Affine2 world = session.world;
  const base::Affine2 inverse = world.inverse();
  std::optional<domain::path_edit::Edited> geometry;

  if (const auto* handle = std::get_if<PathEditPress::DragHandle>(&press.kind)) {
    geometry = dragged_handle(press.snapshot, handle->anchor, handle->side, inverse.transform_point(pointer),
                              host.option_held());
  } else if (const auto* move = std::get_if<PathEditPress::MoveAnchors>(&press.kind)) {
    if (const std::optional<base::Vec2> a0 = anchor_position(press.snapshot, move->anchor)) {
      // Keeps the distance between the grab position and the anchor, so the anchor does not jump
      // under the pointer. With a world scale of 2, an anchor at local (50, 25) is at scene (100,
      // 50). Pressed at (102, 51) and dragged to (122, 51), it gives candidate (120, 50).
      const base::Vec2 candidate = pointer + world.transform_point(*a0) - press.press_point;
      std::optional<selection::snap::SnapResult> snapping;
      const std::optional<domain::SceneId> open = host.open_scene();
      const domain::Scene* scene = open ? host.document().scene(*open) : nullptr;
      const domain::Node* node = scene != nullptr ? scene->node(session.node) : nullptr;
      if (node != nullptr && node->parent) snapping = host.snap_point(candidate, *node->parent, session.node);
      // A snapped point comes back as a box, and its minimum corner is the position used.
      const base::Vec2 target = snapping ? base::Vec2{snapping->snapped.min_x, snapping->snapped.min_y} : candidate;
      const std::vector<PointRef> selected = host.path_edit_session()->selected;
      // Stored on every move, also when empty, so an old snap result does not outlast the move
      // that caused it.
      host.path_edit_session()->snapping = std::move(snapping);
      // The offset is taken in node space because the subpaths are. In the example above, (120,
      // 50) maps back to (60, 25), an offset of (10, 0) that moves every selected anchor alike.
      geometry = moved_anchors(press.snapshot, selected, inverse.transform_point(target) - *a0);
    }
  } else {
    const auto& marquee = std::get<PathEditPress::Marquee>(press.kind);
    // Rebuilt from `base` on each move, so an anchor the rectangle no longer covers leaves the
    // selection again unless it was in `base`.
    host.path_edit_session()->selected =
        marquee_points(press.snapshot, world, marquee.base, pointer, press.press_point);
  }

  if (host.path_edit_session()) host.path_edit_session()->pending = std::move(press);
  // The outer optional is empty for a marquee or a missing anchor; the inner value is an error
  // when the edit was refused. A refused step sends nothing, so the last accepted geometry stays
  // and the drag can go on.
  if (geometry && *geometry) (void)apply_path_edit(host, std::move(**geometry));
}

void release_pointer_press(PathEditHost& host, bool cancel) {
  std::optional<PathEditSession>& session = host.path_edit_session();
  if (!session) return;
  session->snapping.reset();
  // Empties the session's press before any host call, so the same press cannot be finished twice.
  std::optional<PathEditPress> press = std::exchange(session->pending, std::nullopt);
  if (!press) return;
  const float distance = (host.pointer_scene_position() - press->press_point).length();
  if (!cancel) {
    if (distance < kStillDistance && press->point_kind_click) {
      // A still second click changes the point's kind only: the drag's
      // gesture leaves no trace.
      host.abandon_gesture();
      // The session is looked up again because abandoning the gesture runs host code that may have
      // ended it.
      if (const std::optional<PathEditSession>& still = host.path_edit_session()) {
        host.apply_point_kind(still->node, press->point_kind_click->anchor, press->point_kind_click->smooth);
      }
      return;
    }
    const auto* move = std::get_if<PathEditPress::MoveAnchors>(&press->kind);
    // Only a still, uncancelled release narrows the selection; after a real drag the whole group
    // stays selected.
    if (move != nullptr && move->collapse && distance < kStillDistance) session->selected = {move->anchor};
  }
  // At 0.5 scene units per point the limit is 3 scene units. A shorter drag still commits its
  // move, but the click stays remembered and can become the first half of a double click. This
  // applies to a cancelled press too.
  if (distance > kDoubleClickPoints * host.scene_units_per_point()) host.forget_last_click();
  // A marquee never opened a gesture, and one opened by another press kind may already have been
  // closed elsewhere.
  if (holds_gesture(*press) && host.gesture_open()) {
    if (cancel) {
      host.abandon_gesture();
    } else {
      host.commit_gesture();
    }
  }
}

PathEditOutcome apply_path_edit(PathEditHost& host, std::vector<domain::Subpath> subpaths) {
  if (!host.path_edit_session()) return std::unexpected(refusal("no path is being edited"));
  // Unchanged geometry succeeds without sending a command, so a drag step that moves nothing adds
  // no edit. When the target is unavailable, the comparison is skipped and the command is sent
  // anyway.
  if (const std::optional<PathEditTarget> target = path_edit_target(host); target && target->subpaths == subpaths) {
    return {};
  }
  const PathEditSession& session = *host.path_edit_session();
  const domain::Scene* scene = host.document().scene(session.scene);
  // Without the scene there is no way to look for a parametric shape, so the plain geometry
  // command is sent and `apply_command` decides its outcome.
  domain::command::Command command =
      scene != nullptr ? geometry_command(*scene, session.node, std::move(subpaths))
                       : domain::command::Command(
                             domain::command::SetPathGeometry{session.scene, session.node, std::move(subpaths)});
  if (auto applied = host.apply_command(std::move(command)); !applied) {
    return std::unexpected(refusal(std::move(applied.error())));
  }
  return {};
}

PathEditOutcome remove_selected_points(PathEditHost& host) {
  if (host.gesture_open()) return std::unexpected(refusal("finish the point drag before removing points"));
  const std::optional<PathEditTarget> target = path_edit_target(host);
  if (!target) return std::unexpected(refusal("the edited path is unavailable"));
  // A target exists only while there is a session, so this dereference needs no check of its own.
  const std::vector<PointRef> selected = host.path_edit_session()->selected;
  if (selected.empty()) return {};
  domain::path_edit::Edited removed = without_points(target->subpaths, selected);
  if (!removed) return std::unexpected(refusal(removed.error().message()));
  PathEditOutcome outcome = apply_path_edit(host, std::move(*removed));
  // After a removal the old references would name neighbouring points, so they are cleared, but
  // only on success: a refused removal keeps the selection for another try. The session is checked
  // again because applying the command may have ended it.
  if (outcome && host.path_edit_session()) host.path_edit_session()->selected.clear();
  return outcome;
}

}  // namespace florn::renderer::window::path_edit
