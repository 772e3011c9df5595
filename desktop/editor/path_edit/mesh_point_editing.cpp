/*
 * Moves single points of a mesh gradient paint on the selected node, as gestures that end in a
 * commit or an abort. The edit state lives in the host and names its paint by scene, node, list
 * and index, so `mesh_edit_target` resolves it afresh against the document before it is used.
 * `begin_mesh_point_edit` sets that state, `drag_mesh_point` sends the changed paint while a
 * gesture is pending, and `finish_mesh_point_gesture` closes the gesture.
 */
#include "editor/path_edit/mesh_point_editing.hpp"

#include <algorithm>
#include <utility>

#include "editor/path_edit/path_edit_geometry.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::window::path_edit {

namespace {

constexpr float kSmallestBoxSide = 0.000001F;

void send_bare(MeshEditHost& host, protocol::Command command) {
  host.send(std::move(command));
}

// Drops the pending gesture, restoring the document, and switches editing
// off.
void abort_and_stop(MeshEditHost& host) {
  MeshPointEdit& edit = host.mesh_point_edit();
  // Cleared before the command goes out, so a call to `finish_mesh_point_gesture` while the host
  // handles it finds nothing pending.
  edit.gesture_pending = false;
  send_bare(host, protocol::Command::AbortGesture{});
  host.mesh_point_edit().list = MeshPaintList::None;
}

}  // namespace

std::optional<MeshEditTarget> mesh_edit_target(MeshEditHost& host) {
  const MeshPointEdit& edit = host.mesh_point_edit();
  if (!edit.on() || host.open_scene() != edit.scene) return std::nullopt;
  const std::vector<domain::NodeId> selected = host.selected_node_ids();
  // Editing holds only while the edited node is the sole selection.
  if (selected.size() != 1 || selected.front() != edit.node) return std::nullopt;
  const domain::Scene* scene = host.document().scene(edit.scene);
  if (scene == nullptr || !reachable(*scene, edit.node)) return std::nullopt;
  const std::optional<std::vector<domain::Paint>> paints = host.node_paints(edit.node, edit.list, edit.stroke_index);
  // The paint list may have become shorter since the edit began, so the stored index is checked
  // each time.
  if (!paints || edit.paint_index >= paints->size()) return std::nullopt;
  const domain::Paint& paint = (*paints)[edit.paint_index];
  const auto* mesh = std::get_if<domain::Paint::MeshGradient>(&paint.kind);
  if (mesh == nullptr || !mesh->enabled) return std::nullopt;
  const std::optional<base::Affine2> world = host.world_transform(edit.node);
  // `mesh_position` inverts this transform without a check of its own and relies on this refusal.
  if (!world || !finite_inverse(*world)) return std::nullopt;
  const domain::Node* node = scene->node(edit.node);
  if (node == nullptr || !scroll::has_own_box(*node)) return std::nullopt;
  const std::optional<domain::Bounds> box = host.resolved_box(edit.node);
  if (!box) return std::nullopt;
  return MeshEditTarget{paint, *world, *box};
}

void begin_mesh_point_edit(MeshEditHost& host, MeshPaintList list, std::uint64_t stroke_index,
                           std::uint64_t paint_index) {
  // The state is overwritten below, which would lose the pending flag while the gesture was still
  // open.
  if (host.mesh_point_edit().on() && host.mesh_point_edit().gesture_pending) {
    host.mesh_point_edit().gesture_pending = false;
    send_bare(host, protocol::Command::AbortGesture{});
  }
  host.mesh_point_edit().list = MeshPaintList::None;
  const std::optional<domain::SceneId> open = host.open_scene();
  const std::vector<domain::NodeId> selected = host.selected_node_ids();
  if (!open || selected.size() != 1) return;
  if (const domain::Scene* scene = host.document().scene(*open);
      scene != nullptr && scene->kind() == domain::SceneKind::ThreeD) {
    return;
  }
  host.end_path_edit();
  host.mesh_point_edit() = MeshPointEdit{list, stroke_index, paint_index, selected.front(), *open, false, 0, false};
  // The new state has to be in the host first, because `mesh_edit_target` reads it from there; a
  // choice that does not resolve to an enabled mesh switches editing off again.
  if (!mesh_edit_target(host)) host.mesh_point_edit().list = MeshPaintList::None;
}

// Gives the point as fractions of the node's box. With a box from x = 100 to 300, a local x of 150
// becomes 0.25 and 350 is held at 1. The smallest side keeps a flat box from dividing by zero.
base::Vec2 mesh_position(const MeshEditTarget& target, base::Vec2 scene_point) {
  const base::Vec2 local = target.world.inverse().transform_point(scene_point);
  const base::Vec2 min{target.box.min_x, target.box.min_y};
  const base::Vec2 size{std::max(std::max(target.box.max_x - target.box.min_x, 0.0F), kSmallestBoxSide),
                        std::max(std::max(target.box.max_y - target.box.min_y, 0.0F), kSmallestBoxSide)};
  return {std::clamp((local.x - min.x) / size.x, 0.0F, 1.0F), std::clamp((local.y - min.y) / size.y, 0.0F, 1.0F)};
}

void drag_mesh_point(MeshEditHost& host) {
  if (!host.mesh_point_edit().on() || !host.mesh_point_edit().gesture_pending) return;
  std::optional<MeshEditTarget> target = mesh_edit_target(host);
  // Checked even before the drag is active, so losing the node or paint ends the gesture at once.
  if (!target) {
    abort_and_stop(host);
    return;
  }
  const MeshPointEdit& edit = host.mesh_point_edit();
  if (!edit.drag_active) return;
  auto& mesh = std::get<domain::Paint::MeshGradient>(target->paint.kind);
  if (edit.dragged >= mesh.points.size()) {
    abort_and_stop(host);
    return;
  }
  // Set from the pointer's present position, not added to the last one, so repeated calls do not
  // drift.
  mesh.points[edit.dragged].position = mesh_position(*target, host.pointer_scene_position());
  // Strokes are addressed by their index, any other list by -1.
  const std::int32_t list_target =
      edit.list == MeshPaintList::Strokes ? static_cast<std::int32_t>(edit.stroke_index) : -1;
  send_bare(host, protocol::Command::SelectionPaint{list_target, edit.paint_index, std::move(target->paint)});
}

void finish_mesh_point_gesture(MeshEditHost& host, bool abort) {
  MeshPointEdit& edit = host.mesh_point_edit();
  if (!edit.on() || !edit.gesture_pending) return;
  // Only the gesture ends here; editing stays on, ready for another one.
  edit.gesture_pending = false;
  if (abort) {
    send_bare(host, protocol::Command::AbortGesture{});
  } else {
    send_bare(host, protocol::Command::CommitGesture{});
  }
}

}  // namespace florn::renderer::window::path_edit
