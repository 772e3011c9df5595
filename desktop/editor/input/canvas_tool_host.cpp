// The window's side of the canvas tools: the document calls they make (the
// document session's) and the few window calls only they need.

#include "editor/agent/text_entry.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

SnapSettings EditorWindow::snap_settings() const {
  return SnapSettings{modifiers_, camera_.zoom, scale_factor_, session_.document().snap_to_pixel()};
}

const domain::Document& EditorWindow::tool_document() const { return session_.document(); }

domain::Document& EditorWindow::tool_preview_document() { return session_.document(); }

std::optional<domain::SceneId> EditorWindow::tool_open_scene() const { return session_.open_scene(); }

const std::vector<domain::NodeId>& EditorWindow::tool_selection() const { return session_.selection(); }

void EditorWindow::tool_set_selection(std::vector<domain::NodeId> nodes) { set_selection(std::move(nodes)); }

std::expected<void, MutationError> EditorWindow::tool_apply(domain::command::Command command) {
  return apply_command(std::move(command));
}

bool EditorWindow::tool_gesture_open() const { return session_.gesture().has_value(); }

bool EditorWindow::tool_begin_gesture() { return begin_gesture().has_value(); }

std::expected<void, MutationError> EditorWindow::tool_commit_gesture() { return commit_gesture(); }

void EditorWindow::tool_abandon_gesture() { abandon_gesture(); }

std::expected<void, MutationError> EditorWindow::tool_restart_gesture_previews() { return restart_gesture_previews(); }

void EditorWindow::tool_document_changed() { document_changed(); }

bool EditorWindow::tool_save_committing() const { return work_.save_commit_pending(); }

std::variant<protocol::Reply, domain::command::Command> EditorWindow::tool_scale_command(
    const domain::SceneId& scene, const std::vector<domain::NodeId>& nodes, float sx, float sy,
    base::Vec2 origin) const {
  return scale_nodes_command(scene, nodes, sx, sy, origin);
}

camera::Camera2d& EditorWindow::tool_camera() { return camera_; }

camera::Camera3d* EditorWindow::tool_orbit() {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (!orbit_ || scene == nullptr || scene->kind() != domain::SceneKind::ThreeD) return nullptr;
  return &*orbit_;
}

double EditorWindow::tool_scale_factor() const { return scale_factor_; }

protocol::Tool EditorWindow::tool_choice() const { return tool_; }

std::optional<NodeHandle> EditorWindow::tool_canvas_hit(base::Vec2 scene) const { return canvas_hit(scene); }

std::optional<pick::Pick> EditorWindow::tool_pick_3d(base::Vec2 pixel) { return pick_3d_at(pixel.x, pixel.y); }

void EditorWindow::tool_gizmo_released() { gizmo_drag_ = false; }

protocol::Reply EditorWindow::tool_control(protocol::Command command) {
  return control(protocol::Request{std::move(command)});
}

void EditorWindow::tool_execute(protocol::Command command) { execute_command(std::move(command)); }

std::optional<protocol::Reply> EditorWindow::tool_edit(protocol::Edit edit) { return apply_edit(std::move(edit)); }

void EditorWindow::tool_select_only(const domain::NodeId& node) { select_only(node); }

void EditorWindow::tool_type_into(const domain::NodeId& node) { begin_text_entry(node); }

bool EditorWindow::tool_image_waiting() const {
  return image_picker_request_.has_value() || work_.pending_image_import().has_value();
}

void EditorWindow::tool_place_image(const domain::SceneId& scene, base::Vec2 point) {
  place_image_from_chooser(scene, point.x, point.y);
}

domain::Rgba EditorWindow::tool_line_colour() const { return line_stroke_colour(); }

std::optional<path_edit::PathEditTarget> EditorWindow::tool_path_target() {
  settle_path_edit();
  return path_edit_target();
}

void EditorWindow::tool_drag_path_points() { drag_path_edit(); }

void EditorWindow::tool_release_path_press(bool cancel) { release_pointer_press(cancel); }

std::optional<path_edit::MeshEditTarget> EditorWindow::tool_mesh_target() { return mesh_edit_target(); }

void EditorWindow::tool_finish_mesh_point(bool abort) { finish_mesh_point_gesture(abort); }

std::optional<TypedText> EditorWindow::tool_typed_text() const {
  if (!text_entry_) return std::nullopt;
  return TypedText{text_entry_->scene, text_entry_->node};
}

void EditorWindow::tool_place_caret(bool extend, base::Vec2 local) {
  commit_text_entry();
  const float k = text_entry_->scale;
  text_entry_->session->place_caret(*text_entry_->shaper, extend, local.x * k, local.y * k);
}

void EditorWindow::tool_end_text_entry() { end_text_entry(); }

}  // namespace florn::renderer::window
