// The window's side of the canvas context menu: the state that keeps it
// closed, the panels, the selection, the copied node, the keyboard focus it
// takes and the document calls its actions make.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::prepare_context_menu() {
  end_text_entry();
  const bool drawing_path = create_drag().has_value() || tools_.path_edit().active();
  return !(screens_.playback().running || work_.save_commit_pending() || session_.gesture() ||
           tools_.transform().active() || tools_.marquee().active() || gizmo_drag_ || drawing_path ||
           canvas_panning() || pickers_.colour_picker() || orbit_);
}

void EditorWindow::menu_sync_bands() { sync_bands(); }

void EditorWindow::menu_select(std::vector<domain::NodeId> nodes) { set_selection(std::move(nodes)); }

std::vector<SelectionEntry> EditorWindow::menu_selection_entries() const { return selection_entries(); }

bool EditorWindow::menu_selectable(const domain::NodeId &node) const { return selection_entry(node).has_value(); }

bool EditorWindow::menu_can_paste() const {
  if (!copied_node_) return false;
  const domain::Scene *source = session_.document().scene(copied_node_->scene);
  return source != nullptr && source->node(copied_node_->node) != nullptr;
}

void EditorWindow::menu_leave_fields() {
  agent_desk_.composer().omnibar_focus = false;
  caret_blink_epoch_.reset();
  space_held_ = false;
}

std::uint64_t EditorWindow::menu_context_fingerprint() const { return context_fingerprint(); }

void EditorWindow::menu_close_floating() { close_floating_widgets(); }

void EditorWindow::menu_reorder(std::uint8_t direction) { reorder_selection(direction); }

protocol::Reply EditorWindow::menu_control(const protocol::Request &request) { return control(request); }

void EditorWindow::menu_execute(protocol::Command command) { execute_command(std::move(command)); }

}  // namespace florn::renderer::window
