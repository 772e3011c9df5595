// The window's side of its pickers: what `Pickers` asks of it (the canvas
// drags that keep a picker shut, the keyboard's other owners, the menus and
// the clipboard).

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

bool EditorWindow::picker_canvas_busy(bool path) const {
  // A path the pen is drawing, or a create or path-point drag under way.
  const bool drawing = create_drag().has_value() || (path && tools_.path_edit().active());
  return screens_.playback().running || tools_.transform().active() || tools_.marquee().active() || gizmo_drag_ ||
         drawing;
}

std::shared_ptr<const application::clipboard::Clipboard> EditorWindow::picker_clipboard() const {
  return widgets_.field_clipboard();
}

void EditorWindow::picker_takes_keyboard(bool panels) {
  if (panels) bands_.blur();
  agent_desk_.composer().omnibar_focus = false;
  caret_blink_epoch_.reset();
  if (panels) widgets_.drop_text_focus();
}

void EditorWindow::picker_closes_menus() {
  context_menu_.forget();
  band_desk_.close_floating();
}

}  // namespace florn::renderer::window
