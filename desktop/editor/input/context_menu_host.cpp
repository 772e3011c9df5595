// The window's side of the canvas context menu: the state that keeps it
// closed, the selectable nodes, the copied node and the keyboard focus it
// takes; the panels, the selection and the document calls its actions make
// are the window's own members.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::prepare_context_menu() {
  text_entry_.end();
  const bool drawing_path = create_drag().has_value() || tools_.path_edit().active();
  return !(screens_.playback().running || work_.save_commit_pending() || session_.gesture() ||
           tools_.transform().active() || tools_.marquee().active() || gizmo_drag_ || drawing_path ||
           canvas_panning() || pickers_.colour_picker() || orbit_);
}

bool EditorWindow::menu_selectable(const domain::NodeId &node) const { return selection_.selection_entry(node).has_value(); }

bool EditorWindow::menu_can_paste() const {
  const std::optional<CopiedNode> &copied = verbs_.copied_node();
  if (!copied) return false;
  const domain::Scene *source = session_.document().scene(copied->scene);
  return source != nullptr && source->node(copied->node) != nullptr;
}

void EditorWindow::menu_leave_fields() {
  agent_desk_.composer().omnibar_focus = false;
  caret_blink_epoch_.reset();
  space_held_ = false;
}

}  // namespace florn::renderer::window
