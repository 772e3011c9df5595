// The window's side of the canvas context menu: the state that keeps it
// closed; the panels, the selection and the document calls its actions make
// are the window's own members.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::prepare_context_menu() {
  text_entry_.end();
  const bool drawing_path = tools_.create().drag().has_value() || tools_.path_edit().active();
  return !(screens_.playback().running || work_.save_commit_pending() || session_.gesture() ||
           tools_.transform().active() || tools_.marquee().active() || canvas_input_.gizmo_drag() || drawing_path ||
           canvas_input_.canvas_panning() || pickers_.colour_picker() || orbit_);
}

}  // namespace florn::renderer::window
