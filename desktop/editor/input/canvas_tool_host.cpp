// The window's side of the canvas tools: the changes they make to the
// document (through the window's road, which fans each change out) and the
// few window calls only they need.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

SnapSettings EditorWindow::snap_settings() const {
  return SnapSettings{modifiers_, camera_.zoom, scale_factor_, session_.document().snap_to_pixel()};
}

void EditorWindow::tool_set_selection(std::vector<domain::NodeId> nodes) { set_selection(std::move(nodes)); }

std::expected<void, MutationError> EditorWindow::tool_apply(domain::command::Command command) {
  return apply_command(std::move(command));
}

bool EditorWindow::tool_begin_gesture() { return begin_gesture().has_value(); }

std::expected<void, MutationError> EditorWindow::tool_commit_gesture() { return commit_gesture(); }

void EditorWindow::tool_abandon_gesture() { abandon_gesture(); }

std::expected<void, MutationError> EditorWindow::tool_restart_gesture_previews() { return restart_gesture_previews(); }

void EditorWindow::tool_document_changed() { document_changed(); }

std::variant<protocol::Reply, domain::command::Command> EditorWindow::tool_scale_command(
    const domain::SceneId& scene, const std::vector<domain::NodeId>& nodes, float sx, float sy,
    base::Vec2 origin) const {
  return verbs_.scale_nodes_command(scene, nodes, sx, sy, origin);
}

camera::Camera3d* EditorWindow::tool_orbit() {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (!orbit_ || scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return nullptr;
  return &*orbit_;
}

std::optional<NodeHandle> EditorWindow::tool_canvas_hit(base::Vec2 scene) const { return selection_.canvas_hit(scene); }

std::optional<pick::Pick> EditorWindow::tool_pick_3d(base::Vec2 pixel) { return pick_3d_at(pixel.x, pixel.y); }

void EditorWindow::tool_gizmo_released() { gizmo_drag_ = false; }

protocol::Reply EditorWindow::tool_control(protocol::Command command) {
  return control(protocol::Request{std::move(command)});
}

void EditorWindow::tool_execute(protocol::Command command) { execute_command(std::move(command)); }

std::optional<protocol::Reply> EditorWindow::tool_edit(protocol::Edit edit) { return verbs_.apply_edit(std::move(edit)); }

void EditorWindow::tool_select_only(const domain::NodeId& node) { selection_.select_only(node); }

bool EditorWindow::tool_image_waiting() const {
  return image_picker_request_.has_value() || work_.pending_image_import().has_value();
}

void EditorWindow::tool_place_image(const domain::SceneId& scene, base::Vec2 point) {
  place_image_from_chooser(scene, point.x, point.y);
}

domain::Rgba EditorWindow::tool_line_colour() const { return line_stroke_colour(); }

}  // namespace florn::renderer::window
