// The window's side of its pickers: the canvas drags that keep a picker
// shut.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::picker_canvas_busy(bool path) const {
  // A path the pen is drawing, or a create or path-point drag under way.
  const bool drawing = tools_.create().drag().has_value() || (path && tools_.path_edit().active());
  return screens_.playback().running || tools_.transform().active() || tools_.marquee().active() ||
         canvas_input_.gizmo_drag() || drawing;
}

}  // namespace florn::renderer::window
